// Includes upward: the layer check must name this include.
#pragma once

#include "engine/core/x.h"
#include "high/high.h"
#include "low/other.h"
