// The yes/no question dialog (`popup`) as every scene that asks one builds it, so the game and
// the selection scene show the same window.
#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/popups.h"

namespace bw {

// A full-screen layer `name` under `parent` with the popup and its canvas group (clear and
// letting taps through until a question opens), and the hidden body: a dim veil, the window,
// the question label (empty) and the do_, no_ and close_ buttons, captioned from the built-in
// dictionary.
popup& buildQuestionDialog(Engine& engine, GameObject& parent, std::string name = "popADS_");

}  // namespace bw
