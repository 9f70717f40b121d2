/*
 * Plays a looping demonstration of a pull until the first stroke is counted. Update asks wanted()
 * and teat() whether and where to play, advances clock_, then lets light() pulse the marker and
 * showPull() pose hand and teat from that one clock. hide() undoes this and rewinds the clock.
 * lit_ records whether the marker is the hint's to put out, and DugController ends the lesson
 * through StrokeCounted.
 */
#include "game/teat_hint.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "game/machine.h"
#include "game/manager.h"
#include "game/teats.h"
#include "util/instances.h"

namespace bw {

namespace {

// One shown pull over its period, in fractions of it: the hand fades in on the teat, presses,
// pulls down, holds, lets go and fades out, then rests.
constexpr float kFadeIn = 0.14f, kPullStart = 0.22f, kPullEnd = 0.6f, kLetGo = 0.7f;
// With a period of 1.8 s the hand is gone after 1.44 s, which leaves a rest of 0.36 s.
constexpr float kGone = 0.8f;
constexpr float kPressScale = 0.9f;    // the hand's size while it presses
constexpr float kFingerOnTeat = 0.3f;  // of the teat's height below its top

// Eases from 0 at a to 1 at b and holds those values outside the range, so the phases can be
// combined without range checks; a and b must differ.
float smoothstep(float a, float b, float t) {
    const float x = std::clamp((t - a) / (b - a), 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

}  // namespace

TeatHint* TeatHint::Instance(Engine& engine) {
    return registeredInstance<TeatHint>(engine);
}

void TeatHint::Awake() {
    replaceInstance(*this);
}

void TeatHint::Start() {
    const Prefs* prefs = engine().services().get<Prefs>();
    learnt_ = prefs && prefs->getInt(kStoredKey, 0) == 1;
    hide();
}

bool TeatHint::showing() const {
    const GameObject* h = hand.get();
    return h && h->activeInHierarchy();
}

DugController* TeatHint::teat() const {
    const DugsModeSelection* teats = DugsModeSelection::Instance(engine());
    DugController* t = teats ? teats->ActualDug.get() : nullptr;
    return t && t->gameObject().activeInHierarchy() ? t : nullptr;
}

bool TeatHint::wanted() const {
    const Manager* manager = Manager::instance(engine());
    if (!manager || manager->mainScreen) return false;
    const machineScript* machine = machineScript::Instance(engine());
    if (machine && machine->isStarted) return false;
    // The hand steps aside while the player tries.
    if (const DugsModeSelection* teats = DugsModeSelection::Instance(engine()))
        for (const Ref<DugController>& t : teats->actualDugs)
            if (t && t->held()) return false;
    return true;
}

// Reached in the middle of a drag, while the teat is held: the showPull(0) inside hide() is then
// ignored and the finger's own stretch stays.
void TeatHint::StrokeCounted() {
    if (learnt_) return;
    learnt_ = true;
    if (Prefs* prefs = engine().services().get<Prefs>()) prefs->setInt(kStoredKey, 1);
    hide();
}

// Rewinding to a negative clock gives the next showing its 0.8 s lead-in again.
void TeatHint::hide() {
    if (GameObject* h = hand.get()) h->setActive(false);
    if (DugController* t = teat_.get()) t->showPull(0);
    unlight();
    clock_ = -kLeadIn;
}

void TeatHint::light(DugController& t) {
    const DugsModeSelection* teats = DugsModeSelection::Instance(engine());
    if (teats && teats->isDugRandomizer) {
        lit_ = false;  // the highlighter lights its own teat
        return;
    }
    Image* glow = t.digVisualizeIMG.get();
    if (GameObject* marker = t.digVisualize.get()) marker->setActive(true);
    if (glow) {
        // One cosine wave per 0.6 s: a clock of 0.15 s gives alpha 0.5, and 0.3 s gives 1. The
        // lead-in's negative clock counts as 0, which keeps the marker transparent.
        const float phase = std::fmod(std::max(clock_, 0.0f), kGlowPulse) / kGlowPulse;
        glow->setColor({1, 1, 1, 0.5f - 0.5f * std::cos(phase * 2 * kPi)});
    }
    lit_ = true;
}

// Works on teat_, so Update must call it before storing another teat there.
void TeatHint::unlight() {
    DugController* t = teat_.get();
    if (!lit_ || !t) {
        lit_ = false;
        return;
    }
    lit_ = false;
    const DugsModeSelection* teats = DugsModeSelection::Instance(engine());
    // A highlighter that has lit this teat since keeps it lit.
    if (teats && teats->isDugRandomizer && teats->ActualDug.get() == t) return;
    if (Image* glow = t->digVisualizeIMG.get()) glow->setColor({1, 1, 1, 0});
    if (GameObject* marker = t->digVisualize.get()) marker->setActive(false);
}

void TeatHint::showPull(DugController& t, float time) {
    GameObject* h = hand.get();
    const RectTransform* rect = t.gameObject().rectTransform();
    const UiSystem* ui = engine().services().get<UiSystem>();
    if (!h || !rect || !ui) return;
    const float x = time / kPeriod;
    // The last factor drops the pull to 0 at once at kLetGo. At 0.738 s x is 0.41 and pulled is
    // 0.5, so the teat stretches as for a drag of 0.03 viewport heights.
    const float pulled = smoothstep(kPullStart, kPullEnd, x) * (x < kLetGo ? 1.0f : 0.0f);
    t.showPull(pulled * kPull);

    const float alpha = x < kLetGo ? smoothstep(0, kFadeIn, x) : 1 - smoothstep(kLetGo, kGone, x);
    h->setActive(alpha > 0);
    if (Image* image = h->getComponent<Image>()) image->setColor({1, 1, 1, alpha});
    // Full size until the fade-in ends, 0.9 from kPullStart to kLetGo, and full size again by
    // kGone.
    const float press = kPressScale + (1 - kPressScale) * (1 - smoothstep(kFadeIn, kPullStart, x)) +
                        (1 - kPressScale) * smoothstep(kLetGo, kGone, x);
    h->setLocalScale({press, press, 1});
    // The fingertip on the teat's upper part, travelling with the pull (in world units, which
    // are screen pixels).
    const auto c = rect->worldCorners();  // lower-left, upper-left, upper-right, lower-right
    const Vec3 top = (c[1] + c[2]) * 0.5f;
    const Vec3 bottom = (c[0] + c[3]) * 0.5f;
    const Vec3 grip = top + (bottom - top) * kFingerOnTeat;
    // On a screen 1000 pixels high the full pull moves the hand 60 pixels down.
    const float travel = std::min(pulled, 1.0f) * kPull * ui->screenRect().h;
    h->setPosition({grip.x, grip.y - travel, grip.z});
}

void TeatHint::Update() {
    if (learnt_) return;
    DugController* t = wanted() ? teat() : nullptr;
    if (!t) {
        if (showing() || lit_) hide();
        return;
    }
    if (teat_.get() != t) {
        if (DugController* old = teat_.get()) old->showPull(0);
        unlight();
        teat_ = t;
    }
    clock_ += engine().time().deltaTime;
    light(*t);
    if (clock_ < 0) return;
    showPull(*t, std::fmod(clock_, kPeriod));
}

void TeatHint::visit(FieldVisitor& v) {
    v.field("hand", hand);
    v.field("learnt", learnt_);
    v.field("clock", clock_);
}

}  // namespace bw
