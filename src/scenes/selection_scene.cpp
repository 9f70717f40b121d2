#include "scenes/selection_scene.h"

#include <cctype>
#include <string>

#include "ads/ad_network_controller.h"
#include "engine/ui/camera.h"
#include "game/popups.h"
#include "globals/global_observer.h"
#include "globals/scene_indices.h"
#include "localization/localized_labels.h"
#include "presentation/selection_tweens.h"
#include "presentation/swipe.h"
#include "scenes/question_dialog.h"
#include "scenes/scene_kit.h"
#include "scenes/survivors.h"
#include "screens/navigation.h"
#include "selection/selectors.h"

namespace bw {

namespace {

using kit::Box;

using kit::kCream;
constexpr Color kCameraColor = kit::kLetterbox;

// Screen pixels a sideways stroke must cover to step the animal choice: far beyond a tap's
// wobble, yet a short flick of the thumb on a phone.
constexpr float kSwipeLength = 100;

// --- placement on the reference canvas (1080x1920, y down) ------------------------------------
// From the top: the back button and the title, three rows of animals (left and right column),
// the modes with their captions, the start button; all clear of the banner's bottom 160 px.
// On a taller screen the back button and the title keep to the top, the rest to the middle.
constexpr kit::Pin kPin = kit::Pin::Middle;

constexpr Box kBackButton{30, 40, 150, 150};
constexpr Box kTitlePlate{200, 62, 680, 106};

constexpr float kAnimalSize = 250;  // reference pixels, as every length here
constexpr float kAnimalTop = 214;
constexpr float kAnimalRowStep = 268;
constexpr float kLeftColumnX = 250;
constexpr float kRightColumnX = 580;
// Within an animal button.
constexpr Box kAnimalCell{0, 0, kAnimalSize, kAnimalSize};
constexpr Box kAnimalIcon{35, 22, 180, 160};
constexpr Box kAnimalNamePlate{18, 186, 214, 52};
constexpr Box kAnimalLock{170, -4, 84, 84};
constexpr Box kAnimalSelected{-4, -4, 84, 84};
constexpr float kAnimalNameSize = 34;  // reference pixels

constexpr Box kModeTitlePlate{200, 1030, 680, 96};
constexpr float kModeTitleSize = 48;  // reference pixels
constexpr Box kFreeMode{100, 1140, 380, 272};
constexpr Box kTimedMode{600, 1140, 380, 272};
// Within a mode button: the caption under it, the mark on its corner.
constexpr Box kModeCell{0, 0, 380, 272};
constexpr Box kModeCaption{-30, 276, 440, 64};  // a little wider than the button
constexpr Box kModeSelected{300, -14, 94, 94};

constexpr Box kStartButton{330, 1500, 420, 168};
constexpr float kCaptionSize = 40;   // reference pixels
constexpr float kPlatePadding = 24;  // a plate's rounded ends, reference pixels

// A one-line label on a plate that the XML text source fills at start; `english` shows until
// then. A longer translation gets smaller rather than leaving its plate, down to the smallest
// legible size; past that the plate grows, by at most a fifth.
Text& localized(Engine& e, GameObject& plate, const std::string& key, const std::string& english,
                float size, const char* labelName = "Text") {
    Text& t = kit::textSourceLine(kit::filler(e, plate, labelName), key, english, size, kCream);
    TextBoxGrow& grow = plate.addComponent<TextBoxGrow>();
    grow.label = Ref<TextBase>(t);
    grow.padding = kPlatePadding;
    grow.maxWidth = plate.rectTransform()->sizeDelta().x * 1.2f;
    return t;
}

// A dark plate with a localized line on it.
GameObject& plate(Engine& e, GameObject& parent, std::string name, Box box, kit::Pin pin,
                  const char* key, const char* english, float size) {
    GameObject& o = kit::pinned(e, &parent, std::move(name), box, pin);
    kit::image(o, "ui/toast.svg");
    kit::shade(o);
    localized(e, o, key, english, size);
    return o;
}

struct Scene {
    Engine& e;
    const ContentTables& tables;
    GameObject* menu = nullptr;
    SelectionTweens* tweens = nullptr;
    selector_handler* animals = nullptr;
    Type_handler* modes = nullptr;

    void background() {
        GameObject& bg = kit::filler(e, *menu, "bg");
        bg.addComponent<SafeArea>().extend = true;  // past the notch the menu keeps clear of
        kit::backdrop(bg, "ui/selection_bg.svg", "ui/selection_bg_bleed.svg");
        bg.addComponent<bgChanger>();
    }

    void top() {
        GameObject& back = kit::object(e, menu, "backButton", kBackButton);
        kit::button(back, "ui/btn_back.svg");
        back.addComponent<BackHandler>().Index = kMenuSceneIndex;  // the back key too
        tweens->topButtons.emplace_back(back);
        GameObject& title = plate(e, *menu, "title", kTitlePlate, kit::Pin::Top,
                                  "sel_choose_animal", "Choose an animal", kit::kTitleSize);
        tweens->topButtons.emplace_back(title);
    }

    void animalButtons() {
        GameObject& grid = kit::filler(e, *menu, "animals");
        for (const AnimalEntry& a : tables.animals) {
            const int index = a.number - 1;
            const bool left = index % 2 == 0;
            const Box at{left ? kLeftColumnX : kRightColumnX,
                         kAnimalTop + kAnimalRowStep * static_cast<float>(index / 2), kAnimalSize,
                         kAnimalSize};
            // The object's name is the animal's lock key: its stored flag and the video's
            // unlock find it by that name.
            GameObject& b = kit::pinned(e, &grid, a.lockKey, at, kPin);
            kit::image(b, "ui/animal_button.svg", true);
            Image& icon = kit::image(kit::object(e, &b, "icon", kAnimalIcon, kAnimalCell), a.icon);
            icon.setPreserveAspect(true);
            GameObject& name = kit::object(e, &b, "name", kAnimalNamePlate, kAnimalCell);
            kit::image(name, "ui/toast.svg");
            kit::shade(name);
            const std::string key = "sel_animal_" + a.id;
            std::string english = a.id;
            english[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(english[0])));
            localized(e, name, key, english, kAnimalNameSize);

            GameObject& selected = kit::object(e, &b, "selected", kAnimalSelected, kAnimalCell);
            kit::image(selected, "ui/selected.svg");
            selected.setActive(false);
            GameObject& lock = kit::object(e, &b, "lock", kAnimalLock, kAnimalCell);
            kit::image(lock, "ui/lock.svg");

            auto& selector = b.addComponent<Selector>();
            selector.isLock = a.isLock;
            selector.numberBag = a.number;
            selector.lockobject = Ref<GameObject>(lock);
            selector.selectedObject = Ref<GameObject>(selected);
            b.addComponent<DoubleTapStart>();
            animals->selectorsList.emplace_back(selector);
            (left ? tweens->leftOptions : tweens->rightOptions).emplace_back(b);
        }
    }

    void modeButton(GameObject& parent, const char* name, Box box, const char* picture,
                    type_game mode, const char* key, const char* english) {
        GameObject& o = kit::pinned(e, &parent, name, box, kPin);
        kit::button(o, picture);
        GameObject& caption = kit::object(e, &o, "caption", kModeCaption, kModeCell);
        kit::image(caption, "ui/toast.svg");
        kit::shade(caption);
        localized(e, caption, key, english, kCaptionSize);
        GameObject& selected = kit::object(e, &o, "selected", kModeSelected, kModeCell);
        kit::image(selected, "ui/selected.svg");
        selected.setActive(false);
        auto& call = o.addComponent<type_call>();
        call.this_type = mode;
        call.selected_object = Ref<GameObject>(selected);
        modes->callList.emplace_back(call);
        tweens->bottomModes.emplace_back(o);
    }

    void modeButtons() {
        GameObject& holder = kit::filler(e, *menu, "modes");
        tweens->bottomModes.emplace_back(plate(e, holder, "modeTitle", kModeTitlePlate, kPin,
                                               "sel_choose_mode", "Choose a mode", kModeTitleSize));
        modeButton(holder, "freeMode", kFreeMode, "ui/mode_free.svg", type_game::statical,
                   "sel_free_mode", "Free mode");
        modeButton(holder, "timedMode", kTimedMode, "ui/mode_timed.svg", type_game::timer,
                   "sel_timed_mode", "Timed mode");
    }

    void startButton() {
        GameObject& o = kit::pinned(e, menu, "startButton", kStartButton, kPin);
        Button& b = kit::button(o, "ui/popup_button_yes.svg");
        localized(e, o, "sel_start", "START", kit::kBigCaptionSize, "Caption");
        b.onClick().addListener([handler = Ref<selector_handler>(animals)] {
            if (handler) handler->GoGame();
        });
        tweens->bottomModes.emplace_back(o);
    }

    void question() {
        popup& dialog = buildQuestionDialog(e, *menu);
        // The scene gives the unlock question its text; Init leaves the label alone.
        if (Text* text = dialog.DescriptionText.get()) {
            text->setText("Open this animal for viewing ads?");
            text->gameObject().addComponent<DLocalizeMe>().code = "popup_unlock_animal";
        }
    }
};

}  // namespace

void buildSelectionScene(Engine& engine, const ContentTables& tables) {
    ensureSurvivors(engine, tables);
    ensureAdNetworkController(engine);

    kit::camera(engine, kCameraColor);

    GameObject& selection = engine.createObject("Selection");
    Scene s{engine, tables};
    s.animals = &selection.addComponent<selector_handler>();
    s.modes = &selection.addComponent<Type_handler>();
    s.tweens = &selection.addComponent<SelectionTweens>();
    SwipeManager& swipes = selection.addComponent<SwipeManager>();
    swipes.minSwipeLength = kSwipeLength;
    selection.addComponent<SwipeChoice>().swipes = Ref<SwipeManager>(swipes);

    GameObject& canvas = kit::canvas(engine);
    s.menu = &kit::filler(engine, canvas, "selectionMenu");
    s.menu->addComponent<SafeArea>();  // the back button and the title clear of a notch

    s.background();
    s.top();
    s.animalButtons();
    s.modeButtons();
    s.startButton();
    s.question();
}

}  // namespace bw
