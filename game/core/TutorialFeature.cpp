#include "game/core/TutorialFeature.h"
