// Includes a project folder in angle brackets: the layer check must name this include.
#pragma once

#include <high/high.h>
