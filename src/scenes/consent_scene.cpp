#include "scenes/consent_scene.h"

#include "ads/ad_network_controller.h"
#include "engine/ui/camera.h"
#include "policy/policy.h"
#include "scenes/scene_kit.h"

namespace bw {

namespace {

using kit::Box;
using namespace PolicyPopup;

constexpr Color kCameraColor{0.80f, 0.93f, 0.98f, 1};

// The window art is 900x1300: a header strip at the top, a text panel, room for the button.
// Centred in the space above the banner strip (the bottom 160 reference pixels).
constexpr Box kWindow{90, 230, 900, 1300};
constexpr Box kWindowLocal{0, 0, 900, 1300};
constexpr Box kHeader{228, 32, 516, 120};  // between the dots and the heart
constexpr Box kMainText{96, 230, 708, 822};
constexpr Box kOkButton{250, 1104, 400, 144};
constexpr float kHeaderSize = kit::kTitleSize;
constexpr float kMainSize = 46;  // reference pixels
constexpr float kOkSize = kit::kResultSize;

RichText& richLabel(GameObject& object, float size, TextAnchor align, bool clickable = false) {
    RichText& t = object.addComponent<RichText>();
    t.setFontSize(size);
    t.setAlignment(align);
    t.setRaycastTarget(clickable);
    return t;
}

// One window layout, hidden until the view has filled it.
PolicyWindow& buildWindow(Engine& e, GameObject& parent, const char* name) {
    GameObject& root = kit::pinned(e, &parent, name, kWindow, kit::Pin::Middle);
    auto& w = root.addComponent<PolicyWindow>();
    w.windowImage = kit::image(root, "", true);  // keeps taps off the background

    GameObject& header = kit::object(e, &root, "headerText", kHeader, kWindowLocal);
    RichText& h = richLabel(header, kHeaderSize, TextAnchor::MiddleCenter);
    // One line between the dots and the heart, as small as it must be and still legible.
    h.setWrap(false);
    h.setBestFit(true, kMinLegibleFontSize, static_cast<int>(kHeaderSize));
    h.setLineSpacing(0.95f);
    w.headerText = h;

    GameObject& main = kit::object(e, &root, "mainText", kMainText, kWindowLocal);
    RichText& m = richLabel(main, kMainSize, TextAnchor::MiddleCenter, true);
    m.setBestFit(true, 24, static_cast<int>(kMainSize));
    m.setLineSpacing(1.15f);
    main.addComponent<LinkOpener>();
    w.mainText = m;

    GameObject& ok = kit::object(e, &root, "okButton", kOkButton, kWindowLocal);
    w.okButton = kit::button(ok, "");
    RichText& okLabel = richLabel(kit::filler(e, ok, "okText"), kOkSize, TextAnchor::MiddleCenter);
    okLabel.setWrap(false);
    w.okText = okLabel;

    root.setActive(false);
    return w;
}

}  // namespace

void buildConsentScene(Engine& engine, const ContentTables&) {
    ensureAdNetworkController(engine);

    kit::camera(engine, kCameraColor);

    GameObject& canvas = kit::canvas(engine);
    kit::backdrop(kit::filler(engine, canvas, "Background"), "ui/consent_bg.svg");

    // Everything but the background fades in with the scene.
    GameObject& transition = kit::filler(engine, canvas, "Transition");
    CanvasGroup& fade = kit::group(transition, 0);

    GameObject& policy = engine.createObject("PolicyManager");
    auto& texts = policy.addComponent<DTextSource>();
    texts.resource = DLocalizationManager::kResource;
    auto& view = policy.addComponent<PolicyView>();
    view.windowPortrait = buildWindow(engine, transition, "PolicyWindowPortrait");
    view.transitionCanvas = fade;
    view.transitionsDuration = 0.4f;

    auto& manager = policy.addComponent<PolicyManager>();
    manager.textSource = texts;
    manager.view = view;
    manager.viewOrientation = PolicyViewOrientation::Portrait;
    manager.typeStyle = PolicyTypeStyleEnum::Dark;
    manager.styles = {DefaultDarkStyle(), DefaultLightStyle()};
}

}  // namespace bw
