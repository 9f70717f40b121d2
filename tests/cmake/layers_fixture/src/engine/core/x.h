// The engine including a game folder: the layer check must name this include.
#pragma once

#include "high/high.h"
