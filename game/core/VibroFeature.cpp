#include "game/core/VibroFeature.h"
