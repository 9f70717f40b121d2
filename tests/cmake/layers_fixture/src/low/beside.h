// Allowed: a header beside it, named without its folder, and the standard library.
#pragma once

#include <vector>

#include "other.h"
