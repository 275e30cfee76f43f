#pragma once
// Wall check fixture: a plain engine header.
#include <vector>
