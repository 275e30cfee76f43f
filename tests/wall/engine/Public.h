#pragma once
// Wall check fixture: a public engine header that reaches the library through Impl.h.
#include "engine/Impl.h"
