#include "scenes/teat_hint_look.h"

#include "game/teat_hint.h"
#include "scenes/scene_kit.h"

namespace bw {

namespace {
// The hand's picture is 200x260 with the fingertip at (73, 12); drawn at 190 reference pixels
// wide, a little more than a teat.
constexpr kit::Box kHand{0, 0, 190, 247};
constexpr Vec2 kFingertip{73.0f / 200, 1 - 12.0f / 260};
}  // namespace

void buildTeatHint(Engine& engine, GameObject& layer) {
    GameObject& holder = kit::filler(engine, layer, "teatHint");
    auto& hint = holder.addComponent<TeatHint>();
    GameObject& hand = kit::object(engine, &holder, "hand", kHand, kit::Box::screen(), kFingertip);
    kit::image(hand, "ui/hint_hand.svg");
    hand.setActive(false);
    hint.hand = kit::ref(hand);
}

}  // namespace bw
