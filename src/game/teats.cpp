/*
 * Turns drags into stretched teats and scored strokes, and moves the pulsing marker between teats.
 * The drag handlers feed SetDraggedPosition, which shapes the teat and, once per drag, adds the
 * score, tells TeatHint and asks DugsModeSelection for another teat. In the random way ActualDug
 * is the link between the two classes: ignored() compares against it, and Revisualize changes it.
 * AddedDugs fills the list that the picks are made from, so it has to run before StartVisualize
 * can find a teat.
 */
#include "game/teats.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweens.h"
#include "game/machine.h"
#include "game/manager.h"
#include "game/teat_hint.h"
#include "globals/global_observer.h"
#include "util/instances.h"
#include "util/my_utils.h"

namespace bw {

namespace {

// White like the pulse's other end, so the tween changes the opacity and leaves the tint alone.
constexpr Color kMarkerHidden{1, 1, 1, 0};

// The marker's endless fade in and out; killing the image's tweens ends the chain.
void pulse(Image& image) {
    // Each half starts the next when it completes, 0.6 s for a full cycle. The callbacks hold a
    // Ref and look it up again, because the image may be destroyed while a half is running.
    tweenColor(image, Color::white(), DugsModeSelection::kPulseHalf)
        .onComplete([ref = Ref<Image>(image)] {
            if (Image* in = ref.get())
                tweenColor(*in, kMarkerHidden, DugsModeSelection::kPulseHalf).onComplete([ref] {
                    if (Image* out = ref.get()) pulse(*out);
                });
        });
}

void hideMarker(DugController& teat) {
    if (Image* image = teat.digVisualizeIMG.get()) {
        // The pulse goes first; left running, it would write its own alpha over the hidden colour.
        teat.tweens().kill(image->id());
        image->setColor(kMarkerHidden);
    }
    if (GameObject* marker = teat.digVisualize.get()) marker->setActive(false);
}

}  // namespace

// --- DugController -------------------------------------------------------------------------

void DugController::Start() {
    // The rest shape that every stretch is added to and every release returns to. Until it is
    // recorded, started_ keeps showPull from posing the teat.
    const Vec3 s = gameObject().localScale();
    scale_ = {s.x, s.y};
    started_ = true;
}

bool DugController::ignored() const {
    const DugsModeSelection* teats = DugsModeSelection::Instance(engine());
    return teats && teats->isDugRandomizer && teats->ActualDug.get() != this;
}

// A wobble still running would fight the drag over the scale. startPos_ is set before the first
// step, so that step measures a pull of 0 and begins at the rest shape.
void DugController::onBeginDrag(const PointerEventData& event) {
    if (ignored()) return;
    wobble_.kill();
    held_ = true;
    countScore_ = 0;
    startPos_ = event.position;
    SetDraggedPosition(event.position);
}

void DugController::onDrag(const PointerEventData& event) {
    if (ignored()) return;
    SetDraggedPosition(event.position);
}

// Does not ask ignored(): a counted stroke may have moved the highlight away during this drag, and
// the teat must still return to its rest shape. The short pull is judged first, since the resets
// below wipe the values it reads.
void DugController::onEndDrag(const PointerEventData&) {
    // A pull that stretched the teat but never counted: the teat answers with a wobble.
    const bool shortPull = held_ && countScore_ == 0 && gameObject().localScale().y > scale_.y;
    held_ = false;
    gameObject().setLocalScale({scale_.x, scale_.y, 0});
    gameObject().setLocalRotation({0, 0, 0});
    countScore_ = 0;
    if (shortPull)
        wobble_ = tweenShakeScale(gameObject(), kWobbleSeconds, kWobble, kWobbleSways, 0, true);
}

void DugController::showPull(float amount) {
    if (held_ || !started_) return;
    // With debuf at 5, an amount of 0.06 adds 0.3 to the vertical scale; amounts beyond 0.1 add
    // 0.5.
    const float s = std::min(std::fabs(amount), kStretchLimit);
    gameObject().setLocalScale({scale_.x, scale_.y + s * static_cast<float>(debuf), 0});
}

void DugController::SetDraggedPosition(Vec2 pointer) {
    if (const machineScript* machine = machineScript::Instance(engine()))
        if (machine->isStarted) return;
    movePos_ = pointer;

    // Viewport units: fractions of the game screen's height.
    const UiSystem* ui = engine().services().get<UiSystem>();
    const float height = ui ? ui->screenRect().h : 0;
    if (height <= 0) return;
    const float d = (movePos_.y - startPos_.y) / height;
    // The tip follows the finger a little: a positive angle turns the hanging teat's tip
    // towards +x.
    const float sideways = (movePos_.x - startPos_.x) / height;
    // On a screen 1000 pixels high, 100 pixels sideways bend the teat by 9 degrees; 200 would give
    // 18 and are held at 12.
    gameObject().setLocalRotation(
        {0, 0, std::clamp(sideways * kBendPerHeight, -kBendLimit, kBendLimit)});
    if (d > 0) return;  // above where the drag began

    // s is negative for a pull within the limit and positive at the limit; the uses below take its
    // absolute value. A d of -0.15 becomes 0.1 and adds 0.5 to the scale.
    const float s = std::fabs(d) > kStretchLimit ? kStretchLimit : d;
    gameObject().setLocalScale({scale_.x, scale_.y + std::fabs(s * static_cast<float>(debuf)), 0});
    // The count stays 0 until the threshold is passed, and the step that makes it 1 goes on to
    // score.
    if (std::fabs(s) > kPullThreshold) ++countScore_;
    if (countScore_ != 1) return;

    // Moves past 1 at once: left there, a finger sliding back under the threshold would score
    // again on its next step.
    countScore_ = 2;
    if (Manager* manager = Manager::instance(engine())) {
        const Vec3 squirt = spreyobj ? spreyobj->position() : gameObject().position();
        manager->AddScore(squirt, true);
    }
    if (TeatHint* hint = TeatHint::Instance(engine())) hint->StrokeCounted();
    // This method is public and does not ask ignored() itself, so the check keeps a teat without
    // the highlight from moving it.
    if (DugsModeSelection* teats = DugsModeSelection::Instance(engine()))
        if (!teats->isDugRandomizer || teats->ActualDug.get() == this) teats->Revisualize();
}

void DugController::visit(FieldVisitor& v) {
    v.field("startPos", startPos_);
    v.field("movePos", movePos_);
    v.field("scale", scale_);
    v.field("countScore", countScore_);
    v.field("held", held_);
    v.field("debuf", debuf);
    v.field("spreyobj", spreyobj);
    v.field("digVisualize", digVisualize);
    v.field("digVisualizeIMG", digVisualizeIMG);
}

// --- DugsModeSelection ----------------------------------------------------------------------

DugsModeSelection* DugsModeSelection::Instance(Engine& engine) {
    return registeredInstance<DugsModeSelection>(engine);
}

void DugsModeSelection::Awake() {
    replaceInstance(*this);
    if (Button* button = ChangeButton.get()) {
        // The elk has no random way.
        button->gameObject().setActive(GlobalObserver::of(engine()).numeric_value != 5);
        // The listener holds a Ref, so a click that comes after this component is gone does
        // nothing.
        button->onClick().addListener([self = Ref<DugsModeSelection>(this)] {
            if (DugsModeSelection* s = self.get()) s->onChange();
        });
    }
    applyPicture();
}

void DugsModeSelection::applyPicture() {
    Button* button = ChangeButton.get();
    if (!button) return;
    Image* image = dynamic_cast<Image*>(button->targetGraphic());
    if (!image) image = button->getComponent<Image>();
    if (image) image->setPicture(isDugRandomizer ? selected : Statical);
}

// Appends to what the list already holds. ActualDug is picked even while the random way is off,
// which gives TeatHint a teat to show its pull on.
void DugsModeSelection::AddedDugs() {
    for (DugController* teat : engine().findObjectsOfType<DugController>())
        actualDugs.emplace_back(*teat);
    const Ref<DugController>* pick = MyUtils::RandomElement(random(), actualDugs);
    ActualDug = pick ? *pick : Ref<DugController>();
}

void DugsModeSelection::highlight(DugController& teat) {
    Image* image = teat.digVisualizeIMG.get();
    if (image) {
        // Ends any earlier pulse, so that two chains never run on one image, and lets the new one
        // start from transparent.
        tweens().kill(image->id());
        image->setColor(kMarkerHidden);
    }
    if (GameObject* marker = teat.digVisualize.get()) marker->setActive(true);
    if (image) TweenRepeaterAlpha(*image);
}

void DugsModeSelection::StartVisualize() {
    isDugRandomizer = true;
    const Ref<DugController>* pick = MyUtils::RandomElement(random(), actualDugs);
    ActualDug = pick ? *pick : Ref<DugController>();
    if (DugController* teat = ActualDug.get()) highlight(*teat);
    applyPicture();
}

// ActualDug is kept, so the hint still has its teat; with the random way off, ignored() lets every
// teat react.
void DugsModeSelection::StopVisualize() {
    isDugRandomizer = false;
    for (const Ref<DugController>& teat : actualDugs)
        if (DugController* t = teat.get()) hideMarker(*t);
    applyPicture();
}

void DugsModeSelection::Revisualize() {
    if (!isDugRandomizer) return;
    DugController* current = ActualDug.get();
    // The old marker goes out before the new pick. With teats A, B and C and A highlighted, the
    // choice is between B and C.
    if (current) hideMarker(*current);

    std::vector<Ref<DugController>> others;
    for (const Ref<DugController>& teat : actualDugs)
        if (teat && teat.get() != current) others.push_back(teat);
    if (const Ref<DugController>* pick = MyUtils::RandomElement(random(), others))
        ActualDug = *pick;
    // A lone teat keeps the highlight: its pulse starts again.
    if (DugController* next = ActualDug.get()) highlight(*next);
}

void DugsModeSelection::TweenRepeaterAlpha(Image& image) {
    pulse(image);
}

void DugsModeSelection::onChange() {
    // The way of play cannot be switched while the machine's object is active.
    if (const machineScript* machine = machineScript::Instance(engine()))
        if (GameObject* shown = machine->machineObject.get(); shown && shown->activeSelf()) return;
    if (isDugRandomizer)
        StopVisualize();
    else
        StartVisualize();
    applyPicture();
}

void DugsModeSelection::visit(FieldVisitor& v) {
    v.field("actualDugs", actualDugs);
    v.field("isDugRandomizer", isDugRandomizer);
    v.field("ActualDug", ActualDug);
    v.field("ChangeButton", ChangeButton);
    v.field("Statical", Statical);
    v.field("selected", selected);
}

}  // namespace bw
