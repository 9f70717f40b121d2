/*
 * Runs the consent screen. The manager reads the stored answer and either asks for the next scene
 * or has the view fill the window for the chosen orientation with style, texts and link. A press
 * on the OK button travels from the button's listener through the view's OnUserAcceptsPolicy to
 * the manager, which stores the consent and then moves on. Clicks on the link inside the text take
 * a separate path: LinkOpener checks the address and hands it to the platform's opener.
 */
#include "policy/policy.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/device.h"
#include "engine/platform/url_opener.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/input_state.h"
#include "util/my_utils.h"

namespace bw::PolicyPopup {

namespace {

// Splits a 0xRRGGBB value into channels from 0 to 1 with full opacity: 0x0099ff gives red 0, green
// 153 / 255 = 0.6 and blue 1.
constexpr Color rgb(int hex) {
    return {static_cast<float>((hex >> 16) & 0xff) / 255.0f,
            static_cast<float>((hex >> 8) & 0xff) / 255.0f, static_cast<float>(hex & 0xff) / 255.0f,
            1.0f};
}

// A look as a record, so the manager's style list shows in the inspector.
struct StyleRecord final : RecordField {
    explicit StyleRecord(PolicyViewStyle& s) : style(s) {}
    void visit(FieldVisitor& v) override {
        v.field("typeStyle", style.typeStyle, {"Dark", "Light"});
        v.field("windowImageSprite", style.windowImageSprite);
        v.field("headerTextColor", style.headerTextColor);
        v.field("mainTextColor", style.mainTextColor);
        v.field("hypertextColor", style.hypertextColor);
        v.field("okButtonSprite", style.okButtonSprite);
        v.field("okTextColor", style.okTextColor);
    }
    // A reference, so edits land in the manager's own style; the record must not outlive it.
    PolicyViewStyle& style;
};

struct StyleList final : ListField {
    explicit StyleList(std::vector<PolicyViewStyle>& s) : styles(s) {}
    std::size_t size() const override { return styles.size(); }
    void resize(std::size_t size) override { styles.resize(size); }
    void visitElement(std::size_t index, FieldVisitor& visitor) override {
        // Made anew for each visit, because resize() may move the styles and leave an older
        // record's reference dangling.
        StyleRecord record(styles[index]);
        visitor.field("", record);
    }
    std::vector<PolicyViewStyle>& styles;
};

// A page to read the policy on: a web page, or one of the game's own pages (by its name, or a
// file: address, which the opener takes only inside the game's pages folder).
bool isPolicyAddress(const std::string& url) {
    switch (checkUrl(url)) {
        case UrlVerdict::Page:
        case UrlVerdict::File:
            return true;
        // This verdict alone is not enough for a policy page: the scheme must also be http or
        // https, in upper or lower case.
        case UrlVerdict::Accepted: {
            std::string lower(url.substr(0, std::min<std::size_t>(url.size(), 8)));
            // The lambda takes unsigned char because std::tolower is undefined for negative
            // values, which a plain char can hold for non-ASCII bytes.
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return lower.starts_with("http://") || lower.starts_with("https://");
        }
        default:
            return false;
    }
}

}  // namespace

PolicyViewStyle DefaultDarkStyle() {
    PolicyViewStyle s;
    s.typeStyle = PolicyTypeStyleEnum::Dark;
    s.windowImageSprite = "ui/policy_window_dark.svg";
    s.headerTextColor = rgb(0xffffff);
    s.mainTextColor = rgb(0xe6ecf5);
    s.hypertextColor = rgb(0x0099ff);
    s.okButtonSprite = "ui/policy_button_ok.svg";
    s.okTextColor = rgb(0xffffff);
    return s;
}

// Differs from the dark style in the window picture and in the header and main text colours; the
// link colour, button picture and caption colour are the same.
PolicyViewStyle DefaultLightStyle() {
    PolicyViewStyle s;
    s.typeStyle = PolicyTypeStyleEnum::Light;
    s.windowImageSprite = "ui/policy_window_light.svg";
    s.headerTextColor = rgb(0x4a3222);
    s.mainTextColor = rgb(0x3b2a1e);
    s.hypertextColor = rgb(0x0099ff);
    s.okButtonSprite = "ui/policy_button_ok.svg";
    s.okTextColor = rgb(0xffffff);
    return s;
}

// --- PolicyWindow -----------------------------------------------------------------------------

void PolicyWindow::Style(const PolicyViewStyle& style) {
    // Each part of the window is optional, and one that is not set is skipped. The button's
    // picture belongs to the Image on the button's own object.
    if (windowImage) windowImage->setPicture(style.windowImageSprite);
    if (headerText) headerText->setColor(style.headerTextColor);
    if (mainText) mainText->setColor(style.mainTextColor);
    if (okText) okText->setColor(style.okTextColor);
    if (okButton)
        if (Image* face = okButton->gameObject().getComponent<Image>())
            face->setPicture(style.okButtonSprite);
}

void PolicyWindow::visit(FieldVisitor& v) {
    v.field("windowImage", windowImage);
    v.field("headerText", headerText);
    v.field("mainText", mainText);
    v.field("okButton", okButton);
    v.field("okText", okText);
}

// --- PolicyView -------------------------------------------------------------------------------

const std::vector<std::pair<SystemLanguage, std::string>>& PolicyView::_SystemLanguagesToCodes() {
    // Not the same set as the text source's table: Korean is here and simplified Chinese is not.
    // The code found here only decides the word order in ComposeMainText; the texts themselves
    // come in the language of the text source.
    static const std::vector<std::pair<SystemLanguage, std::string>> table{
        {SystemLanguage::English, "EN"},    {SystemLanguage::Russian, "RU"},
        {SystemLanguage::Japanese, "JP"},   {SystemLanguage::German, "DE"},
        {SystemLanguage::Portuguese, "PT"}, {SystemLanguage::Korean, "KO"},
    };
    return table;
}

// The address becomes the link's id, which LinkOpener later reads back and opens. Korean puts the
// link first with a space after it, Japanese puts it first without a space, and the other
// languages put it last after a space.
std::string PolicyView::ComposeMainText(const std::string& language, const std::string& text,
                                        const std::string& policy, const std::string& url) {
    const std::string link = "<link=" + url + "><" + kLinkColor + ">" + policy + "</color></link>";
    if (language == "KO") return link + " " + text;
    if (language == "JP") return link + text;
    return text + " " + link;
}

void PolicyView::Init(PolicyViewOrientation orientation, const PolicyViewStyle& viewStyle,
                      const std::string& urlLink, DTextSource* textSource) {
    // The chosen window is kept in the member; the other one is not touched here.
    window = orientation == PolicyViewOrientation::Landscape ? windowLandscape : windowPortrait;
    PolicyWindow* w = window.get();
    if (!w) {
        log().error(
            "PolicyView: the scene has no policy window for this orientation; nothing "
            "is shown.");
        return;
    }
    w->Style(viewStyle);

    // Set first, so that a missing language service or a language outside the table leaves the
    // default in place.
    language = DEFAULT_LANGUAGE_CODE;
    if (const auto* device = engine().services().get<DeviceLanguage>()) {
        const SystemLanguage system = device->systemLanguage();
        for (const auto& [lang, code] : _SystemLanguagesToCodes())
            if (lang == system && !code.empty()) language = code;
    }

    // Without a text source the labels are set to empty strings, and the window still appears with
    // a working button.
    auto text = [textSource](const char* key) {
        return textSource ? textSource->GetLocalText(key) : std::string();
    };
    if (RichText* header = w->headerText.get()) {
        std::string title = text("header_text");
        // The title stands in the header strip: a long one of several words (Russian) takes two
        // lines rather than shrink past legibility, a one-word one (German) shrinks onto its
        // line rather than break the word.
        header->setWrap(title.find(' ') != std::string::npos);
        header->setText(std::move(title));
    }
    if (w->mainText)
        w->mainText->setText(
            ComposeMainText(language, text("main_text"), text("main_text_policy"), urlLink));
    if (w->okText) w->okText->setText(text("button_ok"));

    if (Button* ok = w->okButton.get()) {
        // Clears what an earlier Init() added; otherwise one press would call the accept handler
        // more than once.
        ok->onClick().removeAllListeners();
        // The handler is looked up at the moment of the press, so the manager may assign it after
        // Init(). The Ref makes a press harmless once the view is gone.
        ok->onClick().addListener([self = Ref<PolicyView>(*this)] {
            if (self && self->OnUserAcceptsPolicy) self->OnUserAcceptsPolicy();
        });
    }
    // Activated last, when style, texts and listener are in place.
    w->gameObject().setActive(true);
}

void PolicyView::Update() {
    CanvasGroup* group = transitionCanvas.get();
    if (!group || group->alpha() >= 1) return;
    // Fades in linearly: with a duration of 0.5 s and frames of 0.1 s, alpha grows by 0.2 a frame.
    // A duration of zero or less completes the fade in a single update, without dividing by it.
    const float step = transitionsDuration > 0 ? time().deltaTime / transitionsDuration : 1.0f;
    group->setAlpha(std::clamp(group->alpha() + step, 0.0f, 1.0f));
}

void PolicyView::visit(FieldVisitor& v) {
    v.field("language", language);
    v.field("windowLandscape", windowLandscape);
    v.field("windowPortrait", windowPortrait);
    v.field("window", window);
    v.field("transitionCanvas", transitionCanvas);
    v.field("transitionsDuration", transitionsDuration);
}

// --- PolicyManager ----------------------------------------------------------------------------

bool PolicyManager::IsPolicyAccepted() {
    // The store is read once and the answer is cached. No store, no saved value or a value other
    // than 1 counts as not accepted.
    if (!m_isPolicyAccepted) {
        const Prefs* prefs = engine().services().get<Prefs>();
        m_isPolicyAccepted = prefs && prefs->getInt(PREFS_KEY, 0) == 1;
    }
    return *m_isPolicyAccepted;
}

void PolicyManager::setIsPolicyAccepted(bool accepted) {
    if (Prefs* prefs = engine().services().get<Prefs>())
        MyUtils::SaveBool(*prefs, PREFS_KEY, accepted);
    else
        log().error("PolicyManager: no settings store; the consent lasts for this run only.");
    // Set even when nothing could be saved, so that the check in TryLoadNextScene() passes and the
    // player can go on.
    m_isPolicyAccepted = accepted;
}

void PolicyManager::TryLoadNextScene() {
    if (!IsPolicyAccepted()) return;
    SceneManager& scenes = engine().scenes();
    // The target follows from the build order: from the consent scene at index 0 this loads index
    // 1, the start menu. Reordering the scenes changes where consent leads.
    scenes.loadScene(scenes.activeSceneIndex() + 1);
}

void PolicyManager::AcceptPolicy() {
    // Must come first, since TryLoadNextScene() does nothing until the consent is set.
    setIsPolicyAccepted(true);
    TryLoadNextScene();
}

// Gives the first style of the wanted type, else the first in the list, and null only for an empty
// list. The pointer leads into styles and holds only until that vector changes.
const PolicyViewStyle* PolicyManager::chosenStyle() const {
    for (const PolicyViewStyle& s : styles)
        if (s.typeStyle == typeStyle) return &s;
    return styles.empty() ? nullptr : &styles.front();
}

void PolicyManager::Awake() {
    // With consent from an earlier run the next scene is asked for here already; Start() checks
    // again and then leaves the window unfilled.
    TryLoadNextScene();
}

void PolicyManager::Start() {
    if (IsPolicyAccepted()) return;  // passing through to the next scene
    const PolicyViewStyle* style = chosenStyle();
    PolicyView* v = view.get();
    if (!style || !v) {
        // When both are missing, the view is the one named.
        log().error(std::string("PolicyManager: the consent scene has no ") +
                    (!v ? "policy view" : "window style") + "; the window cannot be shown.");
        return;
    }
    v->Init(viewOrientation, *style, urlLink, textSource.get());
    // Init() neither sets nor clears this handler, so assigning it afterwards is enough. The Ref
    // drops a press that comes after the manager is gone.
    v->OnUserAcceptsPolicy = [self = Ref<PolicyManager>(*this)] {
        if (self) self->AcceptPolicy();
    };
}

void PolicyManager::Update() {
    const InputState* input = engine().services().get<InputState>();
    // Reacts to the release of Escape, whether or not the policy was accepted; without an AppQuit
    // service nothing happens.
    if (input && input->getKeyUp(Key::Escape)) QuitApplication();
}

void PolicyManager::QuitApplication() {
    if (AppQuit* quit = engine().services().get<AppQuit>()) quit->quit();
}

void PolicyManager::visit(FieldVisitor& v) {
    v.field("textSource", textSource);
    v.field("view", view);
    v.field("viewOrientation", viewOrientation, {"Landscape", "Portrait"});
    v.field("urlLink", urlLink);
    v.field("typeStyle", typeStyle, {"Dark", "Light"});
    v.field("showOnIos", showOnIos);
    StyleList list(styles);
    v.field("styles", list);
    // The optional is shown as a number: 1 accepted, 0 not accepted. It is a local copy, so a
    // visitor that writes to it does not change the consent.
    int accepted = m_isPolicyAccepted ? (*m_isPolicyAccepted ? 1 : 0) : -1;  // -1: not read yet
    v.field("m_isPolicyAccepted", accepted);
}

// --- LinkOpener -------------------------------------------------------------------------------

void LinkOpener::onPointerClick(const PointerEventData& event) {
    RichText* label = gameObject().getComponent<RichText>();
    if (!label) return;
    std::optional<TextLink> link = label->linkAt(event.position);
    // A click beside the links is ignored without a message.
    if (!link || link->index == -1) return;
    open(link->id);
}

bool LinkOpener::open(const std::string& url) {
    // Checked before the opener is fetched, so a refused address is logged as such even on a
    // platform without an opener.
    if (!isPolicyAddress(url)) {
        log().error("LinkOpener: the policy address \"" + url +
                    "\" is neither an http or https address nor a page of the game; it is not "
                    "opened.");
        return false;
    }
    UrlOpener* opener = engine().services().get<UrlOpener>();
    if (!opener) {
        log().error("LinkOpener: no address opener on this platform; \"" + url +
                    "\" is not opened.");
        return false;
    }
    return opener->open(url);
}

}  // namespace bw::PolicyPopup
