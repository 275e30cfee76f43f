#include "game/core/RateUsFeature.h"
