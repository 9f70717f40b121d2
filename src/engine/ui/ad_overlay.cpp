#include "engine/ui/ad_overlay.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/platform/local_ads.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_state.h"
#include "engine/ui/ui_system.h"

namespace bw {

namespace {

constexpr Vec2 kCardArt{1080, 1920};  // the frame the cards' parts are laid out on
constexpr Vec2 kBannerArt{1080, 160};
// The toast's size in reference pixels, and the heights of its centre it may take, as fractions
// of the screen from the bottom, in the order they are tried: low (1340 to 1480 pixels down the
// 1920 of the reference screen, above a row of buttons kept just over the banner), high (under
// a top bar, 280 to 420 down), the middle.
constexpr Vec2 kToastSize{900, 140};  // the smallest plate: one or two lines
constexpr Vec2 kToastMargin{60, 14};  // between the plate's edges and its text
constexpr float kToastTextSize = 34;
constexpr float kToastHeights[] = {1 - 1410.0f / 1920, 1 - 350.0f / 1920, 0.5f};
constexpr Color kCream{1.0f, 0.957f, 0.863f, 1};
constexpr Color kBrown{0.29f, 0.196f, 0.133f, 1};
constexpr Color kOrange{0.96f, 0.61f, 0.14f, 1};
// The card's backdrop covers any screen shape; past this enlargement it carries on mirrored.
constexpr float kBackdropZoom = 1.35f;

GameObject& stretched(Engine& e, GameObject& parent, std::string name) {
    GameObject& o = e.createObject(std::move(name), &parent);
    RectTransform& rt = o.addRectTransform();
    rt.setAnchors({0, 0}, {1, 1});
    rt.setSizeDelta({0, 0});
    rt.setAnchoredPosition({0, 0});
    return o;
}

// A part laid out on the art's frame, given by its centre in the frame's pixels (origin
// top-left). The frame stays centred on the screen, whatever its shape (the canvas is at least
// the frame's size), so the part keeps its distance from the screen's middle; a part `onTop`
// keeps its distance from the top edge instead (the badge and the close button, in the corner).
GameObject& overArt(Engine& e, GameObject& parent, std::string name, Vec2 art, Vec2 centre,
                    Vec2 size, bool onTop = false) {
    GameObject& o = e.createObject(std::move(name), &parent);
    RectTransform& rt = o.addRectTransform();
    const Vec2 anchor{0.5f, onTop ? 1.0f : 0.5f};
    rt.setAnchors(anchor, anchor);
    rt.setPivot({0.5f, 0.5f});
    rt.setSizeDelta(size);
    rt.setAnchoredPosition({centre.x - art.x / 2, (onTop ? 0 : art.y / 2) - centre.y});
    return o;
}

Text& label(GameObject& o, std::string text, float size, Color color) {
    Text& t = o.addComponent<Text>(std::move(text));
    t.setFontSize(size);
    t.setColor(color);
    t.setAlignment(TextAnchor::MiddleCenter);
    t.setWrap(false);
    // The game puts its own words on the cards: a longer translation shrinks to fit its plate,
    // down to the smallest size that still reads.
    t.setBestFit(true, std::min(static_cast<int>(size), kMinLegibleFontSize),
                 static_cast<int>(size));
    t.setRaycastTarget(false);
    return t;
}

// A line of an ad's own text: it wraps at word boundaries within its box.
Text& line(GameObject& o, float size, Color color) {
    Text& t = label(o, "", size, color);
    t.setWrap(true);
    return t;
}

Image& picture(GameObject& o, std::string path) {
    Image& i = o.addComponent<Image>(std::move(path));
    i.setPreserveAspect(true);
    i.setRaycastTarget(false);
    return i;
}

// The card's backdrop: a picture that covers the whole screen, while the card's parts keep
// clear of a notch or a home indicator.
void backdrop(Engine& e, GameObject& card, std::string path) {
    card.addComponent<SafeArea>();
    GameObject& back = stretched(e, card, "Backdrop");
    back.addComponent<SafeArea>().extend = true;
    Image& i = back.addComponent<Image>(std::move(path));
    i.setCover(true);
    i.setMaxCoverZoom(kBackdropZoom);
}

// A pill button with a word on it.
Button& pillButton(Engine& e, GameObject& parent, std::string name, Vec2 centre, Vec2 size,
                   std::string text, bool onTop = false) {
    GameObject& o = overArt(e, parent, std::move(name), kCardArt, centre, size, onTop);
    o.addComponent<Image>("ui/popup_button_no.svg");
    Button& button = o.addComponent<Button>();
    // The word keeps clear of the pill's round ends.
    GameObject& word = stretched(e, o, "Label");
    word.rectTransform()->setOffsetMin({size.y * 0.55f, 0});
    word.rectTransform()->setOffsetMax({-size.y * 0.55f, 0});
    label(word, std::move(text), size.y * 0.4f, Color::white());
    return button;
}

// The "Ad" badge in the card's top-left corner.
void badge(Engine& e, GameObject& card) {
    GameObject& o = overArt(e, card, "Badge", kCardArt, {140, 72}, {200, 64}, true);
    o.addComponent<Image>("ui/ad_badge.svg").setRaycastTarget(false);
    // The word keeps clear of the badge's rounded ends.
    GameObject& word = stretched(e, o, "Word");
    word.rectTransform()->setOffsetMin({18, 0});
    word.rectTransform()->setOffsetMax({-18, 0});
    label(word, "Ad", 40, kBrown);
}

void show(const Ref<GameObject>& part, bool on) {
    if (GameObject* o = part.get(); o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

AdOverlay& AdOverlay::create(Engine& engine) {
    // Two would both move the networks on and draw every card twice.
    if (AdOverlay* existing = engine.findObjectOfType<AdOverlay>(true)) return *existing;
    GameObject& root = engine.createObject("AdOverlay");
    engine.dontDestroyOnLoad(root);
    root.addComponent<Canvas>().setSortingOrder(kSortingOrder);
    CanvasScaler& scaler = root.addComponent<CanvasScaler>();
    scaler.setReferenceResolution(kCardArt);
    scaler.setScreenMatchMode(CanvasScaler::ScreenMatchMode::Expand);
    AdOverlay& overlay = root.addComponent<AdOverlay>();
    // The cards go on while they hold the game.
    engine.setRunsWhilePaused(root);
    const Ref<AdOverlay> self(overlay);
    // A card covers the game for keys too: the back key must not leave the scene under a video.
    // Added after the UI system's input hook, so it runs once the frame's keys are applied.
    overlay.keyHook_ = engine.addFrameHook(FramePhase::Input, [self, &engine] {
        AdOverlay* o = self.get();
        InputState* input = engine.services().get<InputState>();
        if (o && input) o->takeKeys(*input);
    });

    // Bottom to top: the strip, the cards, the notice over everything.
    GameObject& banner = engine.createObject("Banner", &root);
    {
        // A banner keeps its own size, centred on its edge, as a phone's banner view does.
        RectTransform& rt = banner.addRectTransform();
        rt.setAnchors({0.5f, 0}, {0.5f, 0});
        rt.setPivot({0.5f, 0});
        rt.setSizeDelta(kBannerArt);
        banner.addComponent<Image>("ui/ad_banner.svg");
        // The ad itself: the game's glass on the blue tile, a line of its text beside it.
        picture(overArt(engine, banner, "Picture", kBannerArt, {80, 80}, {64, 72}), "ui/glass.svg");
        // Clear of the offer button at its widest.
        line(overArt(engine, banner, "Line", kBannerArt, {375, 80}, {460, 110}), 34, kBrown);
        // On the strip's green button, where a real ad names its offer. The button keeps its
        // right edge and grows to the left when a translation needs more room.
        GameObject& offer = overArt(engine, banner, "Label", kBannerArt, {925, 80}, {210, 72});
        offer.rectTransform()->setPivot({1, 0.5f});
        offer.rectTransform()->setAnchoredPosition({1030 - kBannerArt.x / 2, 0});
        offer.addComponent<Image>("ui/ad_offer.svg").setRaycastTarget(false);
        TextBoxGrow& grow = offer.addComponent<TextBoxGrow>();
        grow.label = &label(offer, "Test ad", 40, Color::white());
        grow.padding = 60;  // the pill's round ends
        grow.maxWidth = 420;
    }

    GameObject& interstitial = stretched(engine, root, "Interstitial");
    {
        backdrop(engine, interstitial, "ui/ad_interstitial.svg");
        picture(overArt(engine, interstitial, "Panel", kCardArt, {540, 930}, {848, 1108}),
                "ui/ad_interstitial_panel.svg");
        // The ad's picture: the game's logo over its glass of milk, on the panel's sky.
        picture(overArt(engine, interstitial, "Glass", kCardArt, {540, 730}, {250, 400}),
                "ui/glass.svg");
        picture(overArt(engine, interstitial, "Logo", kCardArt, {540, 560}, {640, 230}),
                "ui/logo.svg");
        line(overArt(engine, interstitial, "Line", kCardArt, {540, 1100}, {700, 220}), 50, kBrown);
        badge(engine, interstitial);
        // On the panel's green pill, clear of its round ends.
        label(overArt(engine, interstitial, "Title", kCardArt, {540, 1312}, {390, 116}), "Test ad",
              64, Color::white());
        pillButton(engine, interstitial, "Close", {880, 110}, {280, 112}, "Close", true)
            .onClick()
            .addListener([self] {
                if (AdOverlay* o = self.get()) {
                    if (LocalMobileAds* ads = o->mobileAds()) ads->closeInterstitial();
                    o->sync();
                }
            });
    }

    GameObject& card = stretched(engine, root, "RewardedCard");
    {
        backdrop(engine, card, "ui/ad_video.svg");
        badge(engine, card);
        label(overArt(engine, card, "Title", kCardArt, {540, 400}, {900, 140}), "Test video", 96,
              kCream);
        picture(overArt(engine, card, "Player", kCardArt, {540, 870}, {908, 628}),
                "ui/ad_video_player.svg");
        // The video: see-through over the art's player, so that a tap on it is an ad click.
        GameObject& video = overArt(engine, card, "Video", kCardArt, {540, 870}, {900, 620});
        video.addComponent<Image>().setColor({1, 1, 1, 0});
        video.addComponent<Button>().onClick().addListener([self] {
            if (AdOverlay* o = self.get())
                if (LocalRewardedVideo* ads = o->rewarded()) ads->click();
        });
        // The video's progress: the bar fills and the knob moves as the countdown runs.
        GameObject& bar = overArt(engine, card, "Progress", kCardArt, {540, 1272}, {800, 24});
        bar.addComponent<Image>("ui/ad_progress.svg").setColor({1, 1, 1, 0.25f});
        Image& fill = stretched(engine, bar, "Fill").addComponent<Image>("ui/ad_progress.svg");
        fill.setColor(kOrange);
        fill.setType(Image::Type::Filled);
        fill.setFillMethod(Image::FillMethod::Horizontal);
        fill.setFillOrigin(Image::OriginHorizontal::Left);
        fill.setFillAmount(0);
        GameObject& knob = engine.createObject("Knob", &bar);
        {
            RectTransform& rt = knob.addRectTransform();
            rt.setAnchors({0, 0.5f}, {0, 0.5f});
            rt.setSizeDelta({48, 48});
            knob.addComponent<Image>("ui/ad_knob.svg");
        }
        overlay.progressFill_ = &fill;
        overlay.progressKnob_ = &knob;
        GameObject& plate = overArt(engine, card, "CaptionPlate", kCardArt, {540, 1400}, {480, 40});
        plate.addComponent<Image>("ui/ad_progress.svg").setColor({1, 1, 1, 0.2f});
        label(overArt(engine, card, "Caption", kCardArt, {540, 1400}, {480, 60}), "Reward in", 40,
              kCream);
        overlay.countdown_ =
            &label(overArt(engine, card, "Countdown", kCardArt, {540, 1530}, {400, 160}), "", 128,
                   Color::white());
        pillButton(engine, card, "Skip", {540, 1740}, {440, 144}, "Skip")
            .onClick()
            .addListener([self] {
                if (AdOverlay* o = self.get()) {
                    if (LocalRewardedVideo* ads = o->rewarded()) ads->skip();
                    o->sync();
                }
            });
    }

    GameObject& toast = engine.createObject("Toast", &root);
    {
        RectTransform& rt = toast.addRectTransform();
        const Vec2 anchor{0.5f, kToastHeights[0]};
        rt.setAnchors(anchor, anchor);
        rt.setSizeDelta(kToastSize);
        toast.addComponent<Image>("ui/toast.svg").setRaycastTarget(false);
        toast.addComponent<KeptOutOfCaptures>();  // a phone draws its notices outside the app
        CanvasGroup& group = toast.addComponent<CanvasGroup>();
        group.setBlocksRaycasts(false);
        group.setInteractable(false);
        GameObject& text = stretched(engine, toast, "Label");
        text.rectTransform()->setOffsetMin({kToastMargin.x, kToastMargin.y});
        text.rectTransform()->setOffsetMax({-kToastMargin.x, -kToastMargin.y});
        Text& t = label(text, "", kToastTextSize, kCream);
        t.setWrap(true);
        t.setBestFit(false);  // a long notice makes the plate taller, never its text smaller
        overlay.toastLabel_ = &t;
        overlay.toastGroup_ = &group;
    }

    overlay.banner_ = &banner;
    overlay.interstitial_ = &interstitial;
    overlay.rewardedCard_ = &card;
    overlay.toast_ = &toast;
    for (GameObject* part : {&banner, &interstitial, &card, &toast})
        part->setActive(false);
    return overlay;
}

LocalRewardedVideo* AdOverlay::rewarded() const {
    return engine().services().get<LocalRewardedVideo>();
}

LocalMobileAds* AdOverlay::mobileAds() const {
    return engine().services().get<LocalMobileAds>();
}

void AdOverlay::showToast(std::string text, float seconds) {
    if (Text* t = toastLabel_.get()) t->setText(std::move(text));
    if (CanvasGroup* g = toastGroup_.get()) g->setAlpha(1);
    toastUntil_ = time().realTime + seconds;
    show(toast_, true);
    placeToast();
}

namespace {

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

// The toast takes no input, but a button under it is hard to see: of its places, the first that
// covers no button of the scenes under it (the first place when each covers one).
void AdOverlay::placeToast() {
    GameObject* toast = toast_.get();
    UiSystem* ui = engine().services().get<UiSystem>();
    if (!toast || !toast->rectTransform() || !ui) return;
    std::vector<Rect> buttons;
    const GameObject& root = gameObject();
    for (const Button* b : engine().findObjectsOfType<Button>()) {
        if (!b->isActiveAndEnabled() || !b->interactable()) continue;
        if (b->gameObject().isChildOf(root)) continue;  // the overlay's own
        if (const RectTransform* box = b->gameObject().rectTransform())
            buttons.push_back(box->worldBounds());
    }
    RectTransform& rt = *toast->rectTransform();
    // The plate grows with its text: every line at the label's size, and its margins.
    rt.setSizeDelta(kToastSize);
    if (Text* t = toastLabel_.get()) {
        ui->updateLayout();
        const auto lines = static_cast<float>(t->layout(ui->fonts()).lines.size());
        const float size = t->shownFontSize(ui->fonts());
        const float text =
            lines > 0 ? (lines - 1) * ui->fonts().lineHeight(size) * t->lineSpacing() + size : 0;
        rt.setSizeDelta({kToastSize.x, std::max(kToastSize.y, text + 2 * kToastMargin.y + 8)});
    }
    for (const float height : kToastHeights) {
        rt.setAnchors({0.5f, height}, {0.5f, height});
        ui->updateLayout();
        const Rect box = rt.worldBounds();
        if (std::none_of(buttons.begin(), buttons.end(),
                         [&](const Rect& b) { return overlap(box, b); }))
            return;
    }
    rt.setAnchors({0.5f, kToastHeights[0]}, {0.5f, kToastHeights[0]});
}

bool AdOverlay::toastShowing() const {
    const GameObject* t = toast_.get();
    return t && t->activeSelf();
}

std::function<void(const std::string&)> AdOverlay::noticeHandler() {
    return [notices = std::weak_ptr<std::vector<std::string>>(notices_)](const std::string& n) {
        if (auto queue = notices.lock()) queue->push_back(n);
    };
}

void AdOverlay::takeNotices() {
    if (notices_->empty()) return;
    std::string latest = std::move(notices_->back());  // a newer notice replaces older ones
    notices_->clear();
    showToast(std::move(latest));
}

bool AdOverlay::cardShowing() const {
    const LocalRewardedVideo* video = rewarded();
    const LocalMobileAds* ads = mobileAds();
    return (video && video->playing()) || (ads && ads->showingInterstitial());
}

bool AdOverlay::back() {
    if (LocalRewardedVideo* video = rewarded(); video && video->playing()) {
        video->skip();
    } else if (LocalMobileAds* ads = mobileAds(); ads && ads->showingInterstitial()) {
        ads->closeInterstitial();
    } else {
        return false;
    }
    sync();
    return true;
}

void AdOverlay::takeKeys(InputState& input) {
    if (!cardShowing()) {
        backDown_ = false;
        return;
    }
    bool let = false;
    for (const KeyEvent& e : input.keyEvents()) {
        if (e.key != Key::Escape) continue;
        if (e.down) {
            backDown_ = true;
        } else if (backDown_) {
            backDown_ = false;
            let = true;
        }
    }
    // Forgotten by the game, held keys too: a key pressed over the card is never let go in it,
    // even when the card has gone by then.
    input.swallowKeys();
    if (let) back();
}

void AdOverlay::OnDestroy() {
    if (keyHook_) engine().removeFrameHook(keyHook_);
    engine().setPaused(PauseReason::Card, false);
}

void AdOverlay::Update() {
    takeNotices();
    sync();
}

// Again after the game's own updates, so a show asked for this frame is drawn this frame.
void AdOverlay::LateUpdate() {
    takeNotices();
    sync();
}

void AdOverlay::sync() {
    const LocalRewardedVideo* video = rewarded();
    const bool playing = video && video->playing();
    show(rewardedCard_, playing);
    if (Text* t = countdown_.get(); t && playing) t->setText(std::to_string(video->countdown()));
    if (playing) {
        const double length = video->timings().videoSeconds;
        const float done =
            length > 0 ? clamp01(static_cast<float>(1 - video->secondsLeft() / length)) : 1;
        if (Image* fill = progressFill_.get()) fill->setFillAmount(done);
        if (GameObject* knob = progressKnob_.get())
            if (RectTransform* rt = knob->rectTransform())
                rt->setAnchors({done, 0.5f}, {done, 0.5f});
    }

    const LocalMobileAds* ads = mobileAds();
    const bool interstitial = ads && ads->showingInterstitial();
    show(interstitial_, interstitial);
    engine().setPaused(PauseReason::Card, playing || interstitial);
    const LocalBannerView* banner = ads ? ads->visibleBanner() : nullptr;
    if (GameObject* strip = banner_.get(); strip && banner) {
        RectTransform& rt = *strip->rectTransform();
        const float edge = banner->position() == AdPosition::Top ? 1.0f : 0.0f;
        rt.setAnchors({0.5f, edge}, {0.5f, edge});
        rt.setPivot({0.5f, edge});
        // Clear of a notch or a home indicator on its edge.
        const UiSystem* ui = engine().services().get<UiSystem>();
        const float scale = gameObject().localScale().x;
        if (ui && scale > 0) {
            const EdgeInsets in = ui->safeInsets();
            rt.setAnchoredPosition({0, edge > 0 ? -in.top / scale : in.bottom / scale});
        }
    }
    show(banner_, banner != nullptr);

    if (toastShowing()) {
        const double left = toastUntil_ - time().realTime;
        if (left <= 1e-6) {
            show(toast_, false);
        } else if (CanvasGroup* g = toastGroup_.get()) {
            g->setAlpha(clamp01(static_cast<float>(left / kToastFadeSeconds)));
        }
    }
}

void AdOverlay::visit(FieldVisitor& v) {
    v.field("banner", banner_);
    v.field("interstitial", interstitial_);
    v.field("rewardedCard", rewardedCard_);
    v.field("toast", toast_);
    v.field("countdown", countdown_);
    v.field("progressFill", progressFill_);
    v.field("progressKnob", progressKnob_);
    v.field("toastLabel", toastLabel_);
    v.field("toastGroup", toastGroup_);
    v.field("toastUntil", toastUntil_);
}

}  // namespace bw
