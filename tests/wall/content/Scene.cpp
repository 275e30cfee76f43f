// Wall check fixture: 2 crossings (GL, app/).
#include <epoxy/gl.h>

#include "app/Options.h"
#include "game/Rules.h"
