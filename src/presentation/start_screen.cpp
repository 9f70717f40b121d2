/*
 * Start builds the whole intro once as tween timelines, then leaves a coroutine running for the
 * dots. The glass timeline contains the drops' flight, and the flight contains the logo's pulse,
 * so nesting alone gives the order of the steps. Dots go round a loop: freeSpot picks a place,
 * showDot moves a picture out of dotSprites into shown_, and dotDone, run when a dot's sequence
 * completes, gives both back and raises dotSequenceEnded, which wakes DotRoutine. shown_ must be
 * sized before that routine starts, because showDot and dotDone index it by spot.
 */
#include "presentation/start_screen.h"

#include <algorithm>
#include <utility>

#include "audio/resource_sounds.h"
#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_tweens.h"

namespace bw {

void StartScreenTweens::FlyingDrop::visit(FieldVisitor& v) {
    v.field("from", from);
    v.field("to", to);
    v.field("jumpForce", jumpForce);
    v.field("duration", duration);
    v.field("landingSound", landingSound);
}

void StartScreenTweens::Start() {
    log().info("Start Screen Start");
    Engine& e = engine();
    TweenManager& t = tweens();

    // Buttons: every visible graphic fades in from nothing to the opacity it has now.
    for (const Ref<GameObject>& button : mainButtons) {
        if (!button) continue;
        for (Graphic* g : button->getComponentsInChildren<Graphic>())
            tweenFade(*g, 0, kButtonFade).from();
    }

    // Glass: grows from nothing while it swings upright.
    SequenceHandle glass = t.sequence(id());
    if (glassOfMilk) {
        glassOfMilk->setLocalRotation({0, 0, kGlassStartAngle});
        // Both tweens begin together, so this part lasts the longer 0.9 seconds: growth ends at
        // 0.6, after OutBack has overshot full size, while InExpo keeps most of the turn for the
        // end.
        glass.insert(0, tweenScale(*glassOfMilk, 0.0f, kGlassGrow).from().setEase(Ease::OutBack));
        glass.insert(0,
                     tweenLocalRotate(*glassOfMilk, {0, 0, 0}, kGlassSwing).setEase(Ease::InExpo));
    } else {
        glass.appendInterval(kGlassSwing);  // the drops still wait for the glass's time
    }

    // Logo pulse: out and back, leaving the scale where it was. Not nested, it plays at once.
    SequenceHandle pulse = t.sequence(id());
    if (mainLogo) {
        // The steps are relative, so they suit whatever scale the logo has: from 1 it goes to
        // 1.015 and is back after 0.5 seconds in all.
        pulse.append(
            tweenScaleBy(*mainLogo, {kPulse, kPulse, kPulse}, kPulseHalf).setEase(Ease::OutExpo));
        pulse.append(tweenScaleBy(*mainLogo, {-kPulse, -kPulse, -kPulse}, kPulseHalf)
                         .setEase(Ease::OutExpo));
    }

    // Drops: copies of the hidden templates fly at once, each in its own time; the first to be
    // placed carries the pulse, at its landing.
    if (!drops.empty()) {
        SequenceHandle flight = t.sequence(id());
        bool pulsePlaced = false;
        const Ref<StartScreenTweens> self(*this);
        for (std::size_t i = 0; i < drops.size(); ++i) {
            const FlyingDrop& drop = drops[i];
            if (!drop.from || !drop.to) {
                log().error(
                    "StartScreenTweens: a flying drop lacks its \"from\" or \"to\"; it "
                    "is left out.");
                // Skipped entries still count in i, so the drops after them keep their own landing
                // sound.
                continue;
            }
            drop.from->setActive(false);
            drop.to->setActive(false);
            GameObject& copy = e.instantiate(*drop.from, drop.from->parent());
            const Ref<GameObject> copyRef(copy);
            const RectTransform* target = drop.to->rectTransform();
            const Vec2 landing = target ? target->anchoredPosition() : Vec2{};
            // The callbacks hold Refs and test them, since the screen or the copy may be gone by
            // the time they run. The counter rises here, when the flight begins, not when the copy
            // is made.
            flight.insertCallback(0, [self, copyRef] {
                if (!self || !copyRef) return;
                copyRef->setActive(true);
                ++self->dropsInFlight_;
            });
            flight.insert(0, tweenJumpAnchorPos(copy, landing, drop.jumpForce, 1, drop.duration)
                                 .setEase(Ease::Linear));
            flight.insert(0, tweenLocalRotate(copy, drop.to->localRotation(), drop.duration)
                                 .setEase(Ease::Linear));
            // List order decides, not flight time: if entry 0 is skipped and entry 1 flies for 0.8
            // seconds, the pulse starts 0.8 seconds into the flight, 1.7 after the intro began,
            // even if entry 2 lands sooner.
            if (!pulsePlaced) {
                flight.insert(drop.duration, pulse);
                pulsePlaced = true;
            }
            // The drop is found again by its place in the list: the callback's room is small.
            flight.insertCallback(drop.duration, [self, copyRef, i] {
                if (!self || !copyRef) return;
                self->engine().destroy(*copyRef);
                --self->dropsInFlight_;
                self->landed(i);
            });
        }
        // Appended last, so the drops leave when the glass timeline reaches its end at 0.9
        // seconds.
        glass.append(flight);
    }

    // One entry per spot, unset spots included, so that a spot's index is valid in both lists.
    shown_.assign(dotSpots.size(), std::string());
    for (const Ref<Image>& spot : dotSpots)
        if (spot) spot->gameObject().setLocalScale({0, 0, 0});
    startRoutine(DotRoutine());
}

void StartScreenTweens::landed(std::size_t drop) {
    // The index was captured when the flight was built, so it is checked against the list as it
    // stands at landing.
    if (drop >= drops.size() || drops[drop].landingSound.empty()) return;
    if (auto* sounds = SoundManager::instance(engine()))
        sounds->Play(drops[drop].landingSound, false, true);
}

// Unset spots are never offered, so -1 also comes back when no spot is set. With four spots set
// and 1 and 3 occupied, the draw is between 0 and 2.
int StartScreenTweens::freeSpot() {
    std::vector<int> free;
    for (int i = 0; i < static_cast<int>(dotSpots.size()); ++i)
        if (dotSpots[static_cast<std::size_t>(i)] &&
            std::find(occupied_.begin(), occupied_.end(), i) == occupied_.end())
            free.push_back(i);
    if (free.empty()) return -1;
    return free[static_cast<std::size_t>(random().range(0, static_cast<int>(free.size())))];
}

// The spot must come from freeSpot, as it is dereferenced unchecked. Only the first equal entry
// leaves dotSprites, so a picture listed twice can show on two spots. The move into shown_ comes
// last because the search still needs the name.
void StartScreenTweens::showDot(int spot, std::string picture) {
    Image& image = *dotSpots[static_cast<std::size_t>(spot)];
    image.setPicture(picture);
    image.setNativeSize();
    occupied_.push_back(spot);
    if (auto it = std::find(dotSprites.begin(), dotSprites.end(), picture); it != dotSprites.end())
        dotSprites.erase(it);
    shown_[static_cast<std::size_t>(spot)] = std::move(picture);
}

// Undoes showDot. The flag goes up last, once spot and picture can be drawn again.
void StartScreenTweens::dotDone(int spot) {
    std::erase(occupied_, spot);
    dotSprites.push_back(std::move(shown_[static_cast<std::size_t>(spot)]));
    shown_[static_cast<std::size_t>(spot)].clear();
    dotSequenceEnded = true;
}

Routine StartScreenTweens::DotRoutine() {
    TweenManager& t = tweens();
    const Ref<StartScreenTweens> self(*this);
    occupied_.clear();

    // Half of the pictures, in a random order, show at once and shrink away.
    std::vector<std::pair<float, std::string>> keyed;
    // The names are copied because showDot removes entries from dotSprites while the loop below is
    // still going through them.
    for (const std::string& p : dotSprites)
        keyed.emplace_back(random().value(), p);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Whole division: five pictures give two dots at the start.
    const std::size_t half = keyed.size() / 2;
    for (std::size_t i = 0; i < half; ++i) {
        const int spot = freeSpot();
        if (spot < 0) {
            log().warning("StartScreenTweens: " + std::to_string(dotSpots.size()) +
                          " dot spots are too few for " + std::to_string(half) +
                          " dots at once; the rest wait for a free spot.");
            break;
        }
        showDot(spot, keyed[i].second);
        GameObject& o = dotSpots[static_cast<std::size_t>(spot)]->gameObject();
        o.setLocalScale({1, 1, 1});
        SequenceHandle s = t.sequence(o.id());
        s.append(tweenScale(o, 0.0f, random().range(0.5f, 2.5f)));
        s.onComplete([self, spot] {
            if (self) self->dotDone(spot);
        });
    }

    // Then one new dot each frame in which a dot has finished.
    for (;;) {
        co_await WaitUntil{[this] { return dotSequenceEnded; }};
        // Lowered before anything is chosen, so each way back to the top waits for another dot to
        // end. Two dots that finish before the same wake-up raise one flag and bring one new dot.
        dotSequenceEnded = false;
        if (dotSprites.empty()) continue;
        const std::string picture = dotSprites[static_cast<std::size_t>(
            random().range(0, static_cast<int>(dotSprites.size())))];
        const int spot = freeSpot();
        // The picture is still in dotSprites here, as only showDot takes it out, so nothing is
        // lost.
        if (spot < 0) continue;
        showDot(spot, picture);
        GameObject& o = dotSpots[static_cast<std::size_t>(spot)]->gameObject();
        SequenceHandle s = t.sequence(o.id());
        // The spot is at scale 0 already, set by Start or left by its last dot. Growing and
        // shrinking together take 1.5 to 4 seconds.
        s.append(tweenScale(o, 1.0f, random().range(0.5f, 1.5f)));
        s.append(tweenScale(o, 0.0f, random().range(1.0f, 2.5f)));
        s.onComplete([self, spot] {
            if (self) self->dotDone(spot);
        });
    }
}

// occupied_ and shown_ are left out: Start and DotRoutine set them afresh.
void StartScreenTweens::visit(FieldVisitor& v) {
    v.field("mainLogo", mainLogo);
    v.field("glassOfMilk", glassOfMilk);
    v.field("drops", drops);
    v.field("dotSpots", dotSpots);
    v.field("dotSprites", dotSprites);
    v.field("dotSequenceEnded", dotSequenceEnded);
    v.field("mainButtons", mainButtons);
    v.field("dropsInFlight", dropsInFlight_);
}

}  // namespace bw
