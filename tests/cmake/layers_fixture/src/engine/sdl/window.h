// Allowed: SDL in the SDL backend, and the modules it links.
#pragma once

#include <SDL.h>

#include "engine/ui/widget.h"
