#pragma once
// Wall check fixture: 4 crossings (library headers, a tainted engine header, content/).
#include <AL/al.h>
#include <SDL2/SDL.h>

#include "content/Scene.h"
#include "engine/Plain.h"
#include "engine/Public.h"
