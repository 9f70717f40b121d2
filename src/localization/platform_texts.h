// The sentences the platform's stand-ins show the player themselves (the desktop share sheet's
// notice, the URL opener's), in the device language: the engine holds no game texts, so the
// game hands them over from its text table.
#pragma once

#include "engine/core/engine.h"

namespace bw {

// Hands the share sheet and the URL opener of the engine's services their sentences, read
// from the localization table in the device language now. Every scene builder calls it
// (through ensureAdNetworkController), so a change of language shows from the next scene on.
void localizePlatformTexts(Engine& engine);

}  // namespace bw
