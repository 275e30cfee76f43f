#pragma once
// Wall check fixture: the engine reaching into the game (1 crossing).
#include "game/Rules.h"
