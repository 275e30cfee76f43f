#include "game/core/UIFeature.h"
