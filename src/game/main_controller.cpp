/*
 * Drives the game scene's screens: on waking it switches on the info panel of the chosen mode,
 * then sets the animal's share picture, and afterwards turns the Escape key into a return to the
 * menu. A screen switch takes effect here first and is then passed to the Manager, which routes
 * its own changes to the share screen back through this class. Sharing builds the sentence at once
 * but captures the picture in a routine, after the share popup has finished. Mode and animal
 * number are read from GlobalObserver when needed, not cached.
 */
#include "game/main_controller.h"

#include "ads/ad_network_controller.h"
#include "audio/sound_controller.h"
#include "catalogue/animals.h"
#include "engine/core/engine.h"
#include "engine/platform/language.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_state.h"
#include "engine/ui/pictures.h"
#include "engine/ui/ui_system.h"
#include "game/manager.h"
#include "globals/scene_indices.h"
#include "localization/counted_noun.h"
#include "localization/string_tables.h"
#include "presentation/main_scene_tweens.h"
#include "share/share.h"
#include "util/formats.h"
#include "util/instances.h"
#include "util/sfun.h"

namespace bw {

MainController* MainController::instance(Engine& engine) {
    return registeredInstance<MainController>(engine);
}

type_game MainController::AcrualTypeGame() const {
    return GlobalObserver::of(engine()).actual_type;
}

void MainController::Awake() {
    // An earlier live controller keeps the slot; the newcomer stays but is not registered.
    claimInstance(*this);
    // The panels are switched on here but not off, so a panel the scene already has active stays
    // visible in the other mode too.
    switch (AcrualTypeGame()) {
        case type_game::timer:
            if (TimerInfoPanel) TimerInfoPanel->setActive(true);
            break;
        case type_game::statical:
            if (staticalInfoPanel) staticalInfoPanel->setActive(true);
            break;
    }
}

void MainController::Start() {
    // A scene without a share image is accepted silently; the errors below are logged when there
    // is an image to fill.
    if (!shareImage) return;
    const Animals* table = Animals::Instance(engine());
    if (!table) {
        log().error("MainController: no Animals table for the share picture.");
        return;
    }
    const int number = GlobalObserver::of(engine()).numeric_value;
    // Animal numbers start at 1: with 3 entries, 1 to 3 pass and become indices 0 to 2, while 0 or
    // 4 is refused.
    if (number < 1 || number > static_cast<int>(table->This_List.size())) {
        log().error("MainController: animal number " + std::to_string(number) +
                    " is not in the catalogue (1.." + std::to_string(table->This_List.size()) +
                    "); the share picture stays as the scene has it.");
        return;
    }
    shareImage->setPicture(table->This_List[static_cast<std::size_t>(number - 1)].shareAnimalImage);
}

void MainController::Update() {
    const InputState* input = engine().services().get<InputState>();
    if (input && input->getKeyUp(Key::Escape)) Back();
}

void MainController::ShowScreen(ScreenState s) {
    switch (s) {
        case ScreenState::GameScreen:
            if (gameMenu) gameMenu->setActive(true);
            break;
        case ScreenState::ShareMenu:
            if (auto* t = MainSceneTweens::Instance(engine())) t->ShowSharePopup();
            break;
        default:
            break;
    }
    // This must stay the Manager's ShowScreen and not its showMainScreen, which would call back
    // into this method without end. States that have no case above are still forwarded and
    // recorded.
    if (auto* manager = Manager::instance(engine())) manager->ShowScreen(s);
    currentScreen = s;
}

void MainController::ShowProductSelection(bool shown) {
    if (ProdectSelectionObject) ProdectSelectionObject->setActive(shown);
}

// A timed game reaches ShowScreen(ShareMenu) directly and so keeps the animal's picture, which
// this route hides.
void MainController::ShowProductShare() {
    if (shareImage) shareImage->gameObject().setActive(false);
    ShowProductSelection(false);
    ShowScreen(ScreenState::ShareMenu);
}

void MainController::Back() {
    // The Manager's Start plays "idle" as a loop and has no matching stop, so it is silenced here
    // on leaving.
    if (auto* sounds = SoundController::Instance(engine())) sounds->StopAllSrc();
    engine().scenes().loadScene(kMenuSceneIndex);
    AdNetworkController::CountSceneChange(engine());
}

void MainController::TryAgain() {
    if (auto* sounds = SoundController::Instance(engine())) sounds->StopAllSrc();
    engine().scenes().loadScene(kGameSceneIndex);
    AdNetworkController::CountSceneChange(engine());
}

// The pieces are joined without separators, so spaces around the number or the product name must
// come from the localised strings.
std::string MainController::shareText() {
    Engine& e = engine();
    const Manager* manager = Manager::instance(e);
    std::string text;
    if (AcrualTypeGame() == type_game::timer) {
        text += LanguageController::GetString(e, "share2");
        // massCountBucket runs through the whole game, unlike countBucket, which AddScore sets
        // back to 0 at a new level.
        text += std::to_string(manager ? manager->massCountBucket : 0);
        const DeviceLanguage* device = e.services().get<DeviceLanguage>();
        const bool russian = device && device->systemLanguage() == SystemLanguage::Russian;
        text += withBucketNoun(LanguageController::GetString(e, "share2_2"), russian,
                               manager ? manager->massCountBucket : 0);
    } else {
        text += LanguageController::GetString(e, "product");
        // ActualCalls is set by Manager::ChooseProduct, which has to run before sharing for the
        // sentence to name a product.
        if (manager && manager->ActualCalls)
            text += manager->ActualCalls->Name(e);
        else
            log().error("MainController: no product was chosen; the share sentence names none.");
        text += LanguageController::GetString(e, "inApp");
    }
    text += LanguageController::GetString(e, "app_name");
    text += "#Morrowfen " + shareLink;
    return text;
}

void MainController::Share() {
    std::string filename = shareFileName(static_cast<float>(time().time));
    // Text and file name are fixed at the press, so changes during the wait for the popup do not
    // alter them.
    startRoutine(CreateTextureAndShare(shareText(), std::move(filename)));
}

// The strings are taken by value because the coroutine goes on after Share has returned, when
// references to its locals would dangle.
Routine MainController::CreateTextureAndShare(std::string text, std::string filename) {
    co_await EndOfFrame{};
    co_await WaitUntil{[this] {
        const MainSceneTweens* t = MainSceneTweens::Instance(engine());
        return t && t->isSharePopupDone();
    }};
    GameObject* region = shareMenu ? SFun::getChildObject(*shareMenu, "bg_share") : nullptr;
    if (!region || !region->rectTransform()) {
        log().error("MainController: the share screen has no \"bg_share\" region to capture.");
        co_return;
    }
    const Canvas* canvas = engine().findObjectOfType<Canvas>();
    const float canvasScale = canvas ? canvas->gameObject().localScale().x : 1.0f;
    // The x scale serves both axes, so scaling is taken to be uniform: a region 400 wide at canvas
    // scale 1.5 and own scale 1 covers 600 pixels.
    const float s = canvasScale * region->localScale().x;
    const Vec2 size = region->rectTransform()->size();
    const float w = size.x * s;
    const float h = size.y * s;
    Vec3 p = region->position();
    // A picture of the region's size, read from the screen at its lower-left corner (without
    // the platform's notices, which are not the game's).
    std::optional<Picture> frame;
    if (auto* ui = engine().services().get<UiSystem>()) {
        frame = ui->captureFrame();
        p.y = ui->worldToScreen(p.xy()).y;
    }
    // The position is taken as the region's centre: centre (500, 400) with size 600 x 200 gives
    // the lower-left corner (200, 300).
    tex_ = readRegion(frame ? *frame : Picture{}, {p.x - w * 0.5f, p.y - h * 0.5f, w, h});
    auto* share = Share::Instance(engine());
    if (!share) {
        log().error("MainController: no Share component; the result is not shared.");
        co_return;
    }
    share->OnShareTextWithImage(std::move(text), tex_, std::move(filename));
    // The early exits above leave the count unchanged.
    ++shares_;
}

void MainController::visit(FieldVisitor& v) {
    v.field("shares", shares_);
    v.field("shareLink", shareLink);
    v.field("shareMenu", shareMenu);
    v.field("gameMenu", gameMenu);
    v.field("shareImage", shareImage);
    visitEnum(v, "currentScreen", currentScreen);
    v.field("MachineEnabled", MachineEnabled);
    v.field("MachineDisabled", MachineDisabled);
    v.field("ProdectSelectionObject", ProdectSelectionObject);
    v.field("staticalInfoPanel", staticalInfoPanel);
    v.field("TimerInfoPanel", TimerInfoPanel);
}

}  // namespace bw
