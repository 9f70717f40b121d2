// Includes through a macro, which no check can follow: the layer check must name this include.
#pragma once

#define LOW_HEADER "high/high.h"
#include LOW_HEADER
