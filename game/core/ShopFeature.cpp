#include "game/core/ShopFeature.h"
