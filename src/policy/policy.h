// The first-run privacy policy consent: a window with a header, a text that links to the
// policy and an OK button. OK stores the consent and loads the next scene; once stored, the
// consent scene only passes through. The back key quits while the window is up.
//
//   PolicyManager    the flow and the stored flag "PrivacyPolicyAccepted"
//   PolicyView       picks, styles and fills one window layout; fades the scene in
//   PolicyWindow     one window layout (image, header, main text, OK button and label)
//   PolicyViewStyle  the look of a window (dark or light)
//   LinkOpener       opens the policy link under a click on the main text
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/component.h"
#include "engine/platform/language.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/text.h"
#include "localization/text_source.h"

namespace bw::PolicyPopup {

enum class PolicyViewOrientation { Landscape = 0, Portrait = 1 };

enum class PolicyTypeStyleEnum { Dark = 0, Light = 1 };

// A window's look. Pictures are paths under assets/art.
struct PolicyViewStyle {
    PolicyTypeStyleEnum typeStyle = PolicyTypeStyleEnum::Dark;
    std::string windowImageSprite;
    Color headerTextColor{1, 1, 1, 1};
    Color mainTextColor{1, 1, 1, 1};
    Color hypertextColor{0, 0.6f, 1, 1};  // kept with the look; the link colour is fixed
    std::string okButtonSprite;
    Color okTextColor{1, 1, 1, 1};
};

// The game's two looks on its own art.
PolicyViewStyle DefaultDarkStyle();
PolicyViewStyle DefaultLightStyle();

class PolicyWindow final : public Component {
    BW_COMPONENT(PolicyWindow)

    Ref<Image> windowImage;
    Ref<RichText> headerText;
    Ref<RichText> mainText;
    Ref<Button> okButton;
    Ref<RichText> okText;

    // Applies a look; elements that are absent are left out.
    void Style(const PolicyViewStyle& style);

    void visit(FieldVisitor& v) override;
};

class PolicyView final : public Component {
    BW_COMPONENT(PolicyView)

    static constexpr const char* DEFAULT_LANGUAGE_CODE = "EN";
    static constexpr const char* kLinkColor = "#0099ff";

    // English, Russian, Japanese, German, Portuguese, Korean (no Chinese: the layout of the
    // text-first languages is the default).
    static const std::vector<std::pair<SystemLanguage, std::string>>& _SystemLanguagesToCodes();

    Ref<PolicyWindow> windowLandscape;
    Ref<PolicyWindow> windowPortrait;
    std::function<void()> OnUserAcceptsPolicy;  // may be empty
    Ref<CanvasGroup> transitionCanvas;
    float transitionsDuration = 0.5f;  // seconds of the fade-in

    void Init(PolicyViewOrientation orientation, const PolicyViewStyle& viewStyle,
              const std::string& urlLink, DTextSource* textSource);

    // The main text with its link: Korean puts the link first with a space, Japanese the link
    // first without one, the rest the text first.
    static std::string ComposeMainText(const std::string& language, const std::string& text,
                                       const std::string& policy, const std::string& url);

    const std::string& languageCode() const { return language; }
    PolicyWindow* activeWindow() const { return window.get(); }

    void visit(FieldVisitor& v) override;

  protected:
    void Update() override;

  private:
    std::string language = DEFAULT_LANGUAGE_CODE;
    Ref<PolicyWindow> window;
};

class PolicyManager final : public Component {
    BW_COMPONENT(PolicyManager)

    static constexpr const char* PREFS_KEY = "PrivacyPolicyAccepted";

    Ref<DTextSource> textSource;
    Ref<PolicyView> view;
    PolicyViewOrientation viewOrientation = PolicyViewOrientation::Portrait;
    std::string urlLink = "privacy.html";  // the game's own page, as the menu's button opens
    PolicyTypeStyleEnum typeStyle = PolicyTypeStyleEnum::Dark;
    bool showOnIos = true;
    std::vector<PolicyViewStyle> styles;

    void TryLoadNextScene();
    void AcceptPolicy();
    // The style Start picks: the first of `typeStyle`, else the first; none without styles.
    const PolicyViewStyle* chosenStyle() const;

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    bool IsPolicyAccepted();
    void setIsPolicyAccepted(bool accepted);
    void QuitApplication();

    std::optional<bool> m_isPolicyAccepted;
};

// On the main text label: a click opens the link under the pointer. Only web addresses (http,
// https) are opened; anything else is logged and left alone.
class LinkOpener final : public Component, public PointerClickHandler {
    BW_COMPONENT(LinkOpener)

    void onPointerClick(const PointerEventData& event) override;
    // Opens `url` through the UrlOpener service; false (and one log line) when refused.
    bool open(const std::string& url);
};

}  // namespace bw::PolicyPopup
