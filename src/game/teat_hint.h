// The first game teaches itself: until the player's first stroke by hand counts, a hand shows a
// pull down on the lit teat (the highlighted one; the hint lights it itself while the highlighter
// shows no marker), and the teat stretches under it. The hand waits while the game is paused (a
// popup, the product picker, the share screen), while the machine runs and while a finger holds
// a teat. Once a stroke has counted,
// the stored integer "FirstStrokeMade" is 1 and no game shows the hand again.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace bw {

class DugController;

class TeatHint final : public Component {
    BW_COMPONENT(TeatHint)

    static TeatHint* Instance(Engine& engine);

    static constexpr const char* kStoredKey = "FirstStrokeMade";  // 1 once a stroke counted
    static constexpr float kLeadIn = 0.8f;     // seconds of the scene before the first pull shown
    static constexpr float kPeriod = 1.8f;     // seconds of one pull shown, with the rest after it
    static constexpr float kPull = 0.06f;      // viewport heights: twice the stroke's threshold
    static constexpr float kGlowPulse = 0.6f;  // seconds of the lit teat's fade in and out

    // The hand's picture, its pivot at the fingertip; shown only while a pull is shown.
    Ref<GameObject> hand;

    // A stroke by hand counted: the lesson is learnt, for good.
    void StrokeCounted();
    // The hand is on screen now.
    bool showing() const;
    bool learnt() const { return learnt_; }

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    // The teat to pull: the highlighted one, else none.
    DugController* teat() const;
    bool wanted() const;
    void light(DugController& teat);
    void unlight();
    void hide();
    void showPull(DugController& teat, float t);

    Ref<DugController> teat_;  // the teat shown last
    bool lit_ = false;         // teat_'s marker is lit by the hint, not the highlighter
    bool learnt_ = false;
    float clock_ = -kLeadIn;  // seconds into the shown pulls, while they are wanted
};

}  // namespace bw
