#include "game/core/BossFeature.h"
