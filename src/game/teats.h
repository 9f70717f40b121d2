// The teats and their highlighter. A teat (DugController) stretches while it is pulled down and
// scores one stroke per drag once the pull passes 3 % of the screen height; the highlighter
// (DugsModeSelection) keeps the scene's teats and, in the random way, lets only one pulsing
// highlighted teat react, moving the highlight after every stroke.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"

namespace bw {

class DugController final : public Component,
                            public BeginDragHandler,
                            public DragHandler,
                            public EndDragHandler {
    BW_COMPONENT(DugController)

    static constexpr float kPullThreshold = 0.03f;  // viewport heights
    static constexpr float kStretchLimit = 0.1f;    // viewport heights
    // A sideways pull bends the teat towards the finger about its top: degrees per viewport
    // height of sideways travel, and at most this many degrees either way.
    static constexpr float kBendPerHeight = 90;
    static constexpr float kBendLimit = 12;
    // A pull let go before it counted springs back with a wobble about the rest shape: seconds,
    // and how far it sways (scale, narrower as it grows longer).
    static constexpr float kWobbleSeconds = 0.4f;
    static constexpr Vec3 kWobble{-0.06f, 0.14f, 0};
    static constexpr int kWobbleSways = 10;  // per second: three sways, calming down

    int debuf = 5;  // stretch per viewport height pulled (a scale factor)
    Ref<GameObject> spreyobj;
    Ref<GameObject> digVisualize;
    Ref<Image> digVisualizeIMG;

    void onBeginDrag(const PointerEventData& event) override;
    void onDrag(const PointerEventData& event) override;
    void onEndDrag(const PointerEventData& event) override;

    // The drag step: stretch, and score the first pull past the threshold.
    void SetDraggedPosition(Vec2 pointer);
    int countScore() const { return countScore_; }
    // A pull shown without a finger (the first game's hint): the stretch a pull of `amount`
    // viewport heights gives, scoring nothing; ignored while a finger holds the teat.
    void showPull(float amount);
    bool held() const { return held_; }

    void visit(FieldVisitor& v) override;

  protected:
    void Start() override;

  private:
    bool ignored() const;  // random way on and this is not the highlighted teat

    Vec2 startPos_{};
    Vec2 movePos_{};
    Vec2 scale_{1, 1};
    int countScore_ = 0;
    bool held_ = false;
    bool started_ = false;  // scale_ holds the rest shape
    TweenHandle wobble_;
};

class DugsModeSelection final : public Component {
    BW_COMPONENT(DugsModeSelection)

    static DugsModeSelection* Instance(Engine& engine);

    static constexpr float kPulseHalf = 0.3f;  // seconds of each half of the pulse

    std::vector<Ref<DugController>> actualDugs;
    bool isDugRandomizer = false;
    Ref<DugController> ActualDug;
    Ref<Button> ChangeButton;
    std::string Statical;
    std::string selected;

    void AddedDugs();
    void StartVisualize();
    void StopVisualize();
    // With a single teat the same teat stays highlighted.
    void Revisualize();
    void TweenRepeaterAlpha(Image& image);

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;

  private:
    void onChange();
    void applyPicture();
    void highlight(DugController& teat);
};

}  // namespace bw
