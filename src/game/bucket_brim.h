// The free game's full bucket brimming over for a moment before the game asks what to make of
// the milk: a dome of milk in the flavour's colour swells over the rim, drops run down the pail
// and spill off its lip, and the pail wobbles.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/ui/image.h"

namespace bw {

class BucketBrim final : public Component {
    BW_COMPONENT(BucketBrim)

    static constexpr float kSeconds = 0.6f;        // the whole flourish, before the question
    static constexpr float kSwellSeconds = 0.25f;  // the dome rising over the rim
    static constexpr float kRunDepth = 0.55f;      // of the pail's height, the drops' run down
    static constexpr float kWobble = 0.06f;        // of the pail's scale

    Ref<Image> dome;                   // over the rim, behind the pail's front
    std::vector<Ref<Image>> drops;     // running down the outside
    std::vector<Color> flavourColors;  // by milkType; white past the end

    // Plays the flourish in the colour of `flavour`; it hides itself when done.
    void BrimOver(int flavour);
    // Hides it at once (a new bucket).
    void Stop();
    bool playing() const;
    int played() const { return played_; }

    void visit(FieldVisitor& v) override;

  protected:
    void Start() override;

  private:
    int played_ = 0;
    std::vector<Vec2> homes_;  // the drops' anchored positions at rest
};

}  // namespace bw
