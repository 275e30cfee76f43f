#include "game/core/AnalyticsFeature.h"
