// An engine module including a module it does not link: the layer check must name this include.
#pragma once

#include "engine/ui/widget.h"
