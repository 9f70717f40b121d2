// The game scene's parts that put the goal, the big moments and the result in sight, built
// apart from the scene's frame: the level on the bar with its celebration, the full bucket's
// brim-over, the result card's heading, level and stars, the card's logo and animal nameplate,
// and the result screen's "Try again".
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "game/bucket_brim.h"
#include "scenes/scene_kit.h"

namespace bw {

// The level plate hanging from the bar (inside `timerPanel`, the timed mode's info panel), and
// the banner and burst of a completed level over the play (inside `upPanel`).
void buildLevelReadout(Engine& engine, GameObject& upPanel, GameObject& timerPanel);

// The brim-over on the pail `bucket` (`size` reference pixels square), over its pictures: the
// dome over the rim and the drops; `flavourColors` by milkType.
BucketBrim& buildBucketBrim(Engine& engine, GameObject& bucket, float size,
                            std::vector<Color> flavourColors);

// Inside the captured frame `frame` (at `frameBox` on the reference canvas): the game's logo,
// the animal's nameplate under its picture (its icon and its name, XML key
// `sel_animal_<animalId>`), and, on `share` (the share screen), the timed result's heading, level
// reached and stars.
void buildResultCard(Engine& engine, GameObject& share, GameObject& frame, kit::Box frameBox,
                     const std::string& animalId, const std::string& animalIcon, bool timed);

// Where the card shows the animal's (or the product's) picture, within the frame: smaller in
// the timed mode, which has its result under it.
kit::Box resultPictureBox(kit::Box frameBox, bool timed);

// The result screen's wide "Try again" button at `box`, pinned to the middle like the screen.
Button& buildTryAgain(Engine& engine, GameObject& share, kit::Box box);

}  // namespace bw
