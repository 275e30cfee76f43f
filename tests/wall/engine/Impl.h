#pragma once
// Wall check fixture: an engine implementation header on a library.
#include <btBulletDynamicsCommon.h>
