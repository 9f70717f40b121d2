// The selection scene's choices: mode buttons (type_call, grouped by Type_handler) that write
// the game mode, and animal buttons (Selector, grouped by selector_handler) that write the
// animal number and keep the animal's stored lock, lifted by a finished rewarded video. Both
// choices live in GlobalObserver, so they outlast the load of the game scene. A sideways swipe
// steps through the animals (SwipeChoice).
#pragma once

#include <cstdint>
#include <vector>

#include "ads/unlockable.h"
#include "engine/core/component.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "globals/global_observer.h"
#include "presentation/swipe.h"

namespace bw {

class type_call final : public Component {
    BW_COMPONENT(type_call)

    Ref<GameObject> selected_object;
    type_game this_type = type_game::statical;

    void SetSelec(bool isSelect);

    void visit(FieldVisitor& v) override;

  protected:
    void Start() override;  // adds the click listener to the button on this object

  private:
    void onClick();
};

class Type_handler final : public Component {
    BW_COMPONENT(Type_handler)

    static Type_handler* Instance(Engine& engine);

    std::vector<Ref<type_call>> callList;

    // Every other mode button unmarked, in list order, then `call` marked.
    void setSelectors(type_call& call);

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Start() override;
};

class Selector final : public Component,
                       public Unlockable,
                       public PointerDownHandler,
                       public PointerUpHandler {
    BW_COMPONENT(Selector)

    // Mid grey moved a fifth of the way to white on press; white a fifth of the way to mid grey
    // on release.
    static constexpr Color kPressedTint{0.6f, 0.6f, 0.6f, 1};
    static constexpr Color kReleasedTint{0.9f, 0.9f, 0.9f, 1};

    bool isLock = false;  // the scene's value is the fresh install's; then the store's
    std::int32_t numberBag = 1;
    Ref<GameObject> lockobject;
    Ref<GameObject> selectedObject;
    Ref<Image> img;

    void SetSelectStatus(bool isSelected);
    // Its stored integer, under the name of its object.
    StoredLock storedLock() const override { return {gameObject().name(), LockFormat::Integer}; }
    // Reads the stored flag (seeding it from isLock on the first start), then shows the lock
    // mark while locked.
    void Unlocker() override;
    // Starts a game with animal `chooseBag`, locked or not.
    void Loadgame(int chooseBag);

    void onPointerDown(const PointerEventData& event) override;
    void onPointerUp(const PointerEventData& event) override;

    void visit(FieldVisitor& v) override;

  protected:
    void Start() override;
};

// A second tap soon after the first on an unlocked animal starts the game with it at once
// (Selector::Loadgame), without the play button. Sits beside the Selector on the animal button.
class DoubleTapStart final : public Component, public PointerClickHandler {
    BW_COMPONENT(DoubleTapStart)

    float window = 0.4f;  // seconds between the two taps

    void onPointerClick(const PointerEventData& event) override;

    void visit(FieldVisitor& v) override;

  private:
    double lastTap_ = -1;  // engine time of the previous tap; negative: none yet
};

class selector_handler final : public Component {
    BW_COMPONENT(selector_handler)

    static selector_handler* Instance(Engine& engine);

    std::vector<Ref<Selector>> selectorsList;

    // Every other animal button unmarked, in list order, then `actualSelector` marked.
    void SetStatus(Selector& actualSelector);
    // The play button: loads the game scene and counts the scene change.
    void GoGame();

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Start() override;
};

// A left or right swipe on the selection screen moves the animal choice to the previous or next
// unlocked animal of selector_handler's list, as a tap on that animal would; at either end of
// the list, or while the question is open, it stays. Reads `swipes` after its step (LateUpdate).
class SwipeChoice final : public Component {
    BW_COMPONENT(SwipeChoice)

    Ref<SwipeManager> swipes;

    void visit(FieldVisitor& v) override;

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    // The choice as the previous frame left it: the release that ends a swipe also reaches the
    // animal under the finger, and the swipe moves on from the choice before that.
    std::int32_t before_ = 0;
};

}  // namespace bw
