// The look of the first game's hint: the hand that shows a pull on the lit teat.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace bw {

// Builds "teatHint" (a TeatHint) under `layer`, with its hand hidden: drawn over the animal,
// under whatever the layer draws after it.
void buildTeatHint(Engine& engine, GameObject& layer);

}  // namespace bw
