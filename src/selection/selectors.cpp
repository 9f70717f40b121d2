/*
 * Turns taps and swipes on the selection scene into the mode and animal number held by
 * GlobalObserver, and moves the marks that show them. A button writes its value first, then asks
 * its group's handler, found through Instance, to mark it and unmark the rest. The handlers
 * register in Awake; in Start they read the stored choice back and mark the matching button. A tap
 * on a locked animal opens the video question instead and leaves the choice as it was. SwipeChoice
 * works in LateUpdate and may replace what a tap wrote in the same frame.
 */
#include "selection/selectors.h"

#include <cstddef>
#include <string>

#include "ads/ad_network_controller.h"
#include "audio/sound_controller.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "game/popups.h"
#include "globals/scene_indices.h"
#include "util/instances.h"
#include "util/my_utils.h"

namespace bw {

namespace {

// Both ways into a game load the game scene, then count one step of the interstitial pacing.
void startGame(Engine& engine) {
    engine.scenes().loadScene(kGameSceneIndex);
    AdNetworkController::CountSceneChange(engine);
}

// Serves the warning in Type_handler::Start; a mode other than timer reads as "statical".
const char* modeName(type_game mode) {
    return mode == type_game::timer ? "timer" : "statical";
}

}  // namespace

// --- type_call ---------------------------------------------------------------------------------

void type_call::SetSelec(bool isSelect) {
    if (selected_object) selected_object->setActive(isSelect);
}

void type_call::Start() {
    // The listener tests its Ref on every click, so a click does nothing once the component is
    // gone.
    if (auto* button = getComponent<Button>())
        button->onClick().addListener([self = Ref<type_call>(this)] {
            if (self) self->onClick();
        });
    else
        log().error("type_call on \"" + gameObject().name() +
                    "\": no button on the object, so the mode cannot be chosen; add a Button.");
}

void type_call::onClick() {
    playClick(engine());
    // The mode is stored before the handler is looked up, so the choice counts even in a scene
    // without a handler; then just the mark stays put.
    GlobalObserver::of(engine()).actual_type = this_type;
    if (auto* handler = Type_handler::Instance(engine())) handler->setSelectors(*this);
}

void type_call::visit(FieldVisitor& v) {
    v.field("selected_object", selected_object);
    visitEnum(v, "this_type", this_type);
}

// --- Type_handler ------------------------------------------------------------------------------

Type_handler* Type_handler::Instance(Engine& engine) {
    return registeredInstance<Type_handler>(engine);
}

void Type_handler::Awake() {
    replaceInstance(*this);
}

void Type_handler::Start() {
    const type_game chosen = GlobalObserver::of(engine()).actual_type;
    for (const Ref<type_call>& call : callList) {
        // The first match wins and empty entries are skipped. Marking goes through setSelectors,
        // which also clears marks the scene left on.
        if (call && call->this_type == chosen) {
            setSelectors(*call);
            return;
        }
    }
    log().warning(std::string("Type_handler: no mode button for the chosen mode \"") +
                  modeName(chosen) + "\" in callList; none is marked.");
}

void Type_handler::setSelectors(type_call& call) {
    // Buttons are compared by address, so a second button for the same mode is still unmarked.
    for (const Ref<type_call>& other : callList)
        if (other && other.get() != &call) other->SetSelec(false);
    call.SetSelec(true);
}

void Type_handler::visit(FieldVisitor& v) {
    v.field("callList", callList);
}

// --- Selector ----------------------------------------------------------------------------------

void Selector::Start() {
    // Replaces whatever the scene put in img; on an object without an Image the touch tints are
    // skipped.
    img = getComponent<Image>();
    Unlocker();
}

void Selector::Unlocker() {
    // The object's name is the storage key, so renaming the object starts a new entry, and two
    // animals with one name share a lock.
    const std::string& key = gameObject().name();
    if (Prefs* prefs = engine().services().get<Prefs>()) {
        // The stored number is the reverse of isLock: 0 is locked, 1 unlocked. A locked animal
        // first stores 0; once the store holds 1, the next call sets isLock to false. Without
        // Prefs the scene's isLock stands.
        if (!prefs->hasKey(key))
            prefs->setInt(key, isLock ? 0 : 1);
        else
            isLock = prefs->getInt(key, isLock ? 0 : 1) == 0;
    }
    if (lockobject) lockobject->setActive(isLock);
}

void Selector::SetSelectStatus(bool isSelected) {
    if (selectedObject) selectedObject->setActive(isSelected);
}

void Selector::Loadgame(int chooseBag) {
    // Stored before the load, so the number is in place when the game scene starts.
    GlobalObserver::of(engine()).numeric_value = chooseBag;
    startGame(engine());
}

void Selector::onPointerDown(const PointerEventData&) {
    if (img) {
        // The colour is set outright first, so a tint left by an earlier touch does not carry
        // over.
        img->setColor(Color::white());
        MyUtils::ToGray(*img, 0.2f);
    }
}

void Selector::onPointerUp(const PointerEventData&) {
    playClick(engine());
    if (img) {
        img->setColor(MyUtils::kMidGrey);
        MyUtils::ToWhite(*img, 0.2f);
    }
    if (isLock) {
        if (auto* question = popup::inst(engine()))
            question->Init(gameObject().name());
        else
            log().error("Selector \"" + gameObject().name() +
                        "\": no popup in the scene to offer the video for this locked animal.");
        // Leaves before the number is written, so a locked animal cannot become the choice by a
        // tap.
        return;
    }
    GlobalObserver::of(engine()).numeric_value = numberBag;
    if (auto* handler = selector_handler::Instance(engine())) handler->SetStatus(*this);
}

void Selector::visit(FieldVisitor& v) {
    v.field("isLock", isLock);
    v.field("numberBag", numberBag);
    v.field("lockobject", lockobject);
    v.field("selectedObject", selectedObject);
    v.field("img", img);
}

// --- DoubleTapStart ----------------------------------------------------------------------------

void DoubleTapStart::onPointerClick(const PointerEventData& event) {
    Selector* selector = getComponent<Selector>();
    // A tap on a locked animal is not remembered, so it cannot be the first half of a pair.
    if (!selector || selector->isLock) return;
    const double now = event.pressTime;
    // With window 0.4, presses at 10.0 and 10.3 start the game; at 10.0 and 10.5 the second
    // becomes the first tap of a new pair. The test for a negative lastTap_ keeps "none yet" from
    // counting under a window longer than a second.
    if (lastTap_ >= 0 && now - lastTap_ <= window) {
        // Forgets the pair, so a third quick tap does not start the game again.
        lastTap_ = -1;
        selector->Loadgame(selector->numberBag);
        return;
    }
    lastTap_ = now;
}

void DoubleTapStart::visit(FieldVisitor& v) {
    v.field("window", window);
}

// --- selector_handler --------------------------------------------------------------------------

selector_handler* selector_handler::Instance(Engine& engine) {
    return registeredInstance<selector_handler>(engine);
}

void selector_handler::Awake() {
    replaceInstance(*this);
}

void selector_handler::Start() {
    const std::int32_t chosen = GlobalObserver::of(engine()).numeric_value;
    for (const Ref<Selector>& selector : selectorsList) {
        if (selector && selector->numberBag == chosen) {
            SetStatus(*selector);
            return;
        }
    }
    log().warning("selector_handler: no animal button for the chosen animal number " +
                  std::to_string(chosen) + " in selectorsList; none is marked.");
}

void selector_handler::SetStatus(Selector& actualSelector) {
    for (const Ref<Selector>& other : selectorsList)
        if (other && other.get() != &actualSelector) other->SetSelectStatus(false);
    actualSelector.SetSelectStatus(true);
}

void selector_handler::GoGame() {
    startGame(engine());
}

void selector_handler::visit(FieldVisitor& v) {
    v.field("selectorsList", selectorsList);
}

// --- SwipeChoice -------------------------------------------------------------------------------

void SwipeChoice::Start() {
    before_ = GlobalObserver::of(engine()).numeric_value;
    if (!swipes)
        log().error("SwipeChoice on \"" + gameObject().name() +
                    "\": no SwipeManager in swipes, so swipes cannot move the animal choice.");
}

void SwipeChoice::LateUpdate() {
    GlobalObserver& globals = GlobalObserver::of(engine());
    // Taken before before_ is refreshed, which happens ahead of every early return. With animal 2
    // chosen and a right swipe released over animal 5, numeric_value is already 5 but from is 2,
    // so the search starts at 2.
    const std::int32_t from = before_;
    before_ = globals.numeric_value;
    if (!swipes || !swipes->swipedThisFrame()) return;
    const Swipe direction = swipes->result().swipeDirection;
    if (direction != Swipe::Left && direction != Swipe::Right) return;
    // An open question keeps its swipes to itself; the list behind it must not move.
    if (const popup* question = popup::inst(engine());
        question && question->StatObj && question->StatObj->activeInHierarchy())
        return;
    selector_handler* handler = selector_handler::Instance(engine());
    if (!handler) return;

    const auto& list = handler->selectorsList;
    const auto count = static_cast<std::ptrdiff_t>(list.size());
    const std::ptrdiff_t step = direction == Swipe::Right ? 1 : -1;
    std::ptrdiff_t at = -1;
    for (std::ptrdiff_t i = 0; i < count; ++i)
        if (list[static_cast<std::size_t>(i)] &&
            list[static_cast<std::size_t>(i)]->numberBag == from)
            at = i;
    // With no animal chosen, a right swipe starts at the first and a left one at the last.
    if (at < 0) at = step > 0 ? -1 : count;
    // Locked and empty entries are stepped over: from position 1 of 4 with position 2 locked, a
    // right swipe lands on 3. From position 3 the loop ends at once, as there is no wrap-around.
    for (std::ptrdiff_t i = at + step; i >= 0 && i < count; i += step) {
        Selector* next = list[static_cast<std::size_t>(i)].get();
        if (!next || next->isLock) continue;
        playClick(engine());
        globals.numeric_value = next->numberBag;
        handler->SetStatus(*next);
        // The refresh above stored the value from before this step; without this line the next
        // frame's swipe would start from the wrong animal.
        before_ = next->numberBag;
        return;
    }
    // Nothing unlocked that way: the choice stays where it was before the stroke.
    if (globals.numeric_value != from) {
        // Undoes the tap made by the releasing finger. With the last animal, 4, chosen and a right
        // swipe released over 2, number and mark both return to 4.
        for (const Ref<Selector>& s : list)
            if (s && s->numberBag == from) {
                globals.numeric_value = from;
                handler->SetStatus(*s);
                before_ = from;
                return;
            }
    }
}

void SwipeChoice::visit(FieldVisitor& v) {
    v.field("swipes", swipes);
}

}  // namespace bw
