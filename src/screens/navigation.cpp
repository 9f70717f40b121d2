/*
 * Connects the menu's buttons, the back button and the back key to scene loads, web pages and
 * quitting. Start adds the click listeners and Update polls the key each frame; in BackHandler
 * both routes end in Back(). Every scene change here runs in the same order: click sound, load,
 * then the count for the ad controller. Platform services are looked up when needed, and each may
 * be absent.
 */
#include "screens/navigation.h"

#include "ads/ad_network_controller.h"
#include "audio/sound_controller.h"
#include "engine/core/engine.h"
#include "engine/platform/device.h"
#include "engine/platform/url_opener.h"
#include "engine/ui/input_state.h"
#include "globals/scene_indices.h"

namespace bw {

namespace {

// Reacts to the release, so holding the key down does not repeat the action. Without an InputState
// the answer is false.
bool backKeyReleased(Engine& engine) {
    const InputState* input = engine.services().get<InputState>();
    return input && input->getKeyUp(Key::Escape);
}

}  // namespace

// --- MainMenuControll ------------------------------------------------------------------------

void MainMenuControll::Start() {
    Engine& e = engine();
    // The display stays on in every scene from here on, not only in the menu.
    if (auto* sleep = e.services().get<ScreenSleep>())
        sleep->setSleepTimeout(ScreenSleep::kNeverSleep);
    // Asked each time the menu starts; the answer is not used.
    if (auto* camera = e.services().get<CameraPermission>()) camera->request({});
    // The listeners hold this handle rather than a bare pointer and test it on each click, so a
    // click that comes after the component is gone does nothing. Buttons left unset are skipped.
    Ref<MainMenuControll> self(*this);
    if (_Do)
        _Do->onClick().addListener([self] {
            if (self) self->Play();
        });
    if (_More)
        _More->onClick().addListener([self] {
            if (self) self->MoreGames();
        });
    if (_PrivPolice)
        _PrivPolice->onClick().addListener([self] {
            if (self) self->PrivacyPolicy();
        });
}

// In the menu the back key closes the game, as there is no scene to return to.
void MainMenuControll::Update() {
    if (!backKeyReleased(engine())) return;
    if (auto* quit = engine().services().get<AppQuit>())
        quit->quit();
    else
        log().error("MainMenuControll: no AppQuit service; the back key cannot close the game.");
}

void MainMenuControll::Play() {
    playClick(engine());
    engine().scenes().loadScene(kSelectionSceneIndex);
    // engine() is called on this component again after loadScene, so the code relies on the load
    // not destroying the component before the call returns.
    AdNetworkController::CountSceneChange(engine());
}

void MainMenuControll::MoreGames() {
    playClick(engine());
    open(URL_More_Games);
}

void MainMenuControll::PrivacyPolicy() {
    playClick(engine());
    open(URL_PrivatePolice);
}

void MainMenuControll::open(const std::string& url) {
    auto* opener = engine().services().get<UrlOpener>();
    if (!opener) {
        log().error("MainMenuControll: no UrlOpener service; \"" + url + "\" is not opened.");
        return;
    }
    // The opener logs what it refuses; a refusal is not the player's business.
    opener->open(url);
}

void MainMenuControll::visit(FieldVisitor& v) {
    // The visitor knows each field by its string, so renaming a member does not change the name it
    // sees.
    v.field("_Do", _Do);
    v.field("_More", _More);
    v.field("_PrivPolice", _PrivPolice);
    v.field("URL_More_Games", URL_More_Games);
    v.field("URL_PrivatePolice", URL_PrivatePolice);
    v.field("iOSMoreGamesURL", iOSMoreGamesURL);
}

// --- BackHandler -------------------------------------------------------------------------------

void BackHandler::Start() {
    // Looked up once, so the button must be on the same object by the time Start runs. Update does
    // not depend on it, which is why the key works without one.
    auto* button = gameObject().getComponent<Button>();
    if (!button) {
        log().error("BackHandler on \"" + gameObject().name() +
                    "\": the object has no button; only the back key goes back.");
        return;
    }
    Ref<BackHandler> self(*this);
    button->onClick().addListener([self] {
        if (self) self->Back();
    });
}

void BackHandler::Update() {
    if (backKeyReleased(engine())) Back();
}

void BackHandler::Back() {
    // Sounds that play go on across the load.
    playClick(engine());
    // Index has to be set by whoever adds the component; it is passed on here unchecked.
    engine().scenes().loadScene(Index);
    AdNetworkController::CountSceneChange(engine());
}

void BackHandler::visit(FieldVisitor& v) {
    v.field("Index", Index);
}

}  // namespace bw
