// Includes upward through a path relative to this file: the layer check must name this include.
#pragma once

#include "../high/high.h"
