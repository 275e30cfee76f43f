#include "game/core/AdsFeature.h"
