// The start menu's intro: the buttons fade in, the glass of milk swings upright while it grows,
// then drops fly from the glass in arcs and the logo pulses when the first lands; all the while
// small dots pop up at free spots and shrink away, for as long as the screen exists. A drop may
// splash as it lands.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/image.h"

namespace bw {

class StartScreenTweens final : public Component {
    BW_COMPONENT(StartScreenTweens)

    struct FlyingDrop {
        Ref<GameObject> from;  // template of the drop, and where it leaves from
        Ref<GameObject> to;    // its anchored position and local rotation are the targets
        float jumpForce = 0;   // arc height, reference px
        float duration = 0;    // flight time, seconds
        // Played through the scene's SoundManager when the drop lands; empty for none.
        std::string landingSound;
        void visit(FieldVisitor& v);
    };

    static constexpr float kButtonFade = 0.5f;     // seconds
    static constexpr float kGlassGrow = 0.6f;      // seconds
    static constexpr float kGlassSwing = 0.9f;     // seconds
    static constexpr float kGlassStartAngle = 30;  // degrees about z
    static constexpr float kPulse = 0.015f;        // scale added, then taken back
    static constexpr float kPulseHalf = 0.25f;     // seconds of each half of the pulse

    Ref<GameObject> mainLogo;
    Ref<GameObject> glassOfMilk;
    std::vector<FlyingDrop> drops;
    std::vector<Ref<Image>> dotSpots;
    std::vector<std::string> dotSprites;  // pictures free to use; those in use are taken out
    std::vector<Ref<GameObject>> mainButtons;

    // Drop copies now in flight, and dots now shown (for tests and scripts).
    int dropsInFlight() const { return dropsInFlight_; }
    int dotsShown() const { return static_cast<int>(occupied_.size()); }

    void visit(FieldVisitor& v) override;

  protected:
    void Start() override;

  private:
    Routine DotRoutine();
    // Drop `drop` of `drops` has landed: its splash, if it has one.
    void landed(std::size_t drop);
    // A uniformly chosen spot that shows no dot, or -1 when every spot is taken.
    int freeSpot();
    // Spot `spot` shows `picture` at its native size; the picture leaves the free list.
    void showDot(int spot, std::string picture);
    // The dot's sequence ended: its spot and picture are free again.
    void dotDone(int spot);

    bool dotSequenceEnded = false;
    std::vector<int> occupied_;       // indexes into dotSpots
    std::vector<std::string> shown_;  // picture shown by each spot of dotSpots
    int dropsInFlight_ = 0;
};

}  // namespace bw
