// Includes SDL outside the SDL backend: the layer check must name this include.
#pragma once

#include <SDL.h>
