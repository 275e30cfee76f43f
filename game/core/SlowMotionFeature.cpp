#include "game/core/SlowMotionFeature.h"
