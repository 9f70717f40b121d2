// Allowed: its own module and the module it links.
#pragma once

#include "engine/core/x.h"
#include "engine/ui/more.h"
