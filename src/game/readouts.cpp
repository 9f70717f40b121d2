/*
 * Drives three small displays of the game scene: the result line of the share screen, a star that
 * rises and removes itself, and a number label that counts towards its value. The first two do
 * their work whenever they are enabled, while the counter is driven through setNumber, which
 * either jumps or starts a routine that advances once per frame.
 */
#include "game/readouts.h"

#include <charconv>
#include <cmath>
#include <string>

#include "catalogue/animals.h"
#include "engine/core/engine.h"
#include "engine/platform/language.h"
#include "engine/ui/ui_tweens.h"
#include "game/machine.h"
#include "game/manager.h"
#include "globals/global_observer.h"
#include "localization/counted_noun.h"
#include "util/formats.h"

namespace bw {

// --- textScoreOnShare -----------------------------------------------------------------------

void textScoreOnShare::OnEnable() {
    // Stops the machine before the result is read, and even when there is no label or Manager to
    // show one.
    if (auto* machine = machineScript::Instance(engine())) machine->ExtrimStop();
    Text* label = thisText.get();
    const Manager* manager = Manager::instance(engine());
    if (!label || !manager) return;
    // A timed game shows its bucket total, so 5 buckets read "My score: 5" and the noun bucketNoun
    // picks; with no language service the text is English. Other games show the chosen product's
    // name, or keep the old text if none was chosen.
    if (GlobalObserver::of(engine()).actual_type == type_game::timer) {
        const DeviceLanguage* device = engine().services().get<DeviceLanguage>();
        const bool russian = device && device->systemLanguage() == SystemLanguage::Russian;
        const int buckets = manager->massCountBucket;
        const std::string count = std::to_string(buckets) + " " + bucketNoun(russian, buckets);
        label->setText((russian ? "Мой результат: " : "My score: ") + count);
    } else if (manager->ActualCalls) {
        label->setText(manager->ActualCalls->Name(engine()));
    }
}

// --- DoStars --------------------------------------------------------------------------------

void DoStars::OnEnable() {
    GameObject& star = gameObject();
    star.setAsFirstSibling();
    // Rises 200 local units in one second, so a star at y 50 ends at y 250 and is then destroyed.
    // The Ref covers a star that was removed earlier.
    tweenLocalMoveY(star, star.localPosition().y + 200, 1)
        .onComplete([&engine = engine(), ref = star.ref()] {
            if (GameObject* s = ref.get()) engine.destroy(*s);
        });
}

// --- SmoothCounter --------------------------------------------------------------------------

void SmoothCounter::Awake() {
    text_ = gameObject().getComponentInChildren<Text>(true);
    // Zero counts as unset and replaces both values: with maxTotat 0 and maxDec 5, maxDec still
    // becomes 3.
    if (maxTotat == 0) {
        maxTotat = 6;
        maxDec = 3;
    }
}

// The running count is stopped first, or two routines would write the label in turn. Changes below
// 10 jump: from 95, 104 shows at once while 105 is counted up to. A new count starts from the
// number on show, even midway through an old one.
void SmoothCounter::setNumber(std::int64_t value) {
    if (currentRoutine_) stopRoutine(currentRoutine_);
    currentRoutine_ = {};
    if (std::fabs(static_cast<float>(current_ - value)) < 10) {
        SetNumber(value);
        last_ = value;
        return;
    }
    last_ = current_;
    target_ = value;
    // An inactive counter neither counts nor shows the new value.
    if (gameObject().activeInHierarchy()) currentRoutine_ = startRoutine(count());
}

void SmoothCounter::SetNumber(std::int64_t number) {
    current_ = number;
    if (Text* label = text_.get()) label->setText(formatCounter(number));
}

Routine SmoothCounter::count() {
    for (int step = 1; step <= kSteps; ++step) {
        // The quotient first, in double precision: 29/50 of 100 truncates to 57.
        const double value =
            (static_cast<double>(step) / kSteps) * static_cast<double>(target_ - last_) +
            static_cast<double>(last_);
        SetNumber(static_cast<std::int64_t>(value));
        // Truncation can reach the target early on the way down: from 20 to 0 in 50 steps, step 48
        // gives 0.8, which becomes 0 and ends the routine.
        if (current_ == target_) co_return;
        co_await NextFrame{};
    }
}

void SmoothCounter::visit(FieldVisitor& v) {
    v.field("maxTotat", maxTotat);
    v.field("maxDec", maxDec);
    v.field("text", text_);
    auto shown = [this] { return std::to_string(current_); };
    v.textField("number", shown, [this](std::string_view text) {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be a number in range: "12a", an empty text or an overflowing value
        // is refused and changes nothing. An accepted value goes through setNumber, so it may be
        // counted up to rather than shown at once.
        if (error != std::errc() || end != text.data() + text.size()) return false;
        setNumber(value);
        return true;
    });
    // The counter's inner state can be read as text but not set: these setters refuse any input.
    v.textField("current", shown, [](std::string_view) { return false; });
    v.textField(
        "last", [this] { return std::to_string(last_); }, [](std::string_view) { return false; });
    v.textField(
        "target", [this] { return std::to_string(target_); },
        [](std::string_view) { return false; });
}

}  // namespace bw
