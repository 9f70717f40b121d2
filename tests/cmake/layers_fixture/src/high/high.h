// Allowed: the engine, its own folder and the folder below.
#pragma once

#include "engine/core/x.h"
#include "high/more.h"
#include "low/other.h"
#include "../low/beside.h"
