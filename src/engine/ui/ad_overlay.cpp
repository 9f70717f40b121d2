#include "engine/ui/ad_overlay.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/platform/local_ads.h"
#include "engine/ui/input_state.h"
#include "engine/ui/ui_system.h"

namespace bw {

namespace {

constexpr Vec2 kReferenceFrame{1080, 1920};  // what the parts are laid out on
// The heights of the toast's centre it may take, as fractions of the screen from the bottom, in
// the order they are tried: low (1340 to 1480 pixels down the 1920 of the reference screen,
// above a row of buttons kept just over the banner), high (under a top bar, 280 to 420 down),
// the middle.
constexpr float kToastHeights[] = {1 - 1410.0f / 1920, 1 - 350.0f / 1920, 0.5f};
// Reference pixels of plate beyond the text's lines and the label's margins, for the last
// line's descenders.
constexpr float kToastTextAir = 8;

void show(const Ref<GameObject>& part, bool on) {
    if (GameObject* o = part.get(); o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

AdOverlay& AdOverlay::create(Engine& engine) {
    // Two would both hold the card pause and take the keys.
    if (AdOverlay* existing = engine.findObjectOfType<AdOverlay>(true)) return *existing;
    GameObject& root = engine.createObject("AdOverlay");
    engine.dontDestroyOnLoad(root);
    root.addComponent<Canvas>().setSortingOrder(kSortingOrder);
    CanvasScaler& scaler = root.addComponent<CanvasScaler>();
    scaler.setReferenceResolution(kReferenceFrame);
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
    return overlay;
}

void AdOverlay::setParts(const AdOverlayParts& parts) {
    const Ref<AdOverlay> self(*this);
    if (Button* close = parts.interstitialClose.get())
        close->onClick().addListener([self] {
            if (AdOverlay* o = self.get()) {
                if (LocalMobileAds* ads = o->mobileAds()) ads->closeInterstitial();
                o->sync();
            }
        });
    if (Button* video = parts.video.get())
        video->onClick().addListener([self] {
            if (AdOverlay* o = self.get())
                if (LocalRewardedVideo* ads = o->rewarded()) ads->click();
        });
    if (Button* skip = parts.videoSkip.get())
        skip->onClick().addListener([self] {
            if (AdOverlay* o = self.get()) {
                if (LocalRewardedVideo* ads = o->rewarded()) ads->skip();
                o->sync();
            }
        });
    banner_ = parts.banner;
    interstitial_ = parts.interstitial;
    rewardedCard_ = parts.rewardedCard;
    toast_ = parts.toast;
    countdown_ = parts.countdown;
    progressFill_ = parts.progressFill;
    progressKnob_ = parts.progressKnob;
    toastLabel_ = parts.toastLabel;
    toastGroup_ = parts.toastGroup;
    if (GameObject* toast = toast_.get(); toast && toast->rectTransform()) {
        const Vec2 anchor{0.5f, kToastHeights[0]};
        toast->rectTransform()->setAnchors(anchor, anchor);
        toastPlate_ = toast->rectTransform()->sizeDelta();
    }
    for (const Ref<GameObject>* part : {&banner_, &interstitial_, &rewardedCard_, &toast_})
        if (GameObject* o = part->get()) o->setActive(false);
    hasParts_ = true;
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
    // The plate grows with its text: every line at the label's size, and the label's margins
    // within the plate; never smaller than the game drew it.
    rt.setSizeDelta(toastPlate_);
    if (Text* t = toastLabel_.get()) {
        ui->updateLayout();
        const auto lines = static_cast<float>(t->layout(ui->fonts()).lines.size());
        const float size = t->shownFontSize(ui->fonts());
        const float text =
            lines > 0 ? (lines - 1) * ui->fonts().lineHeight(size) * t->lineSpacing() + size : 0;
        float margins = 0;
        if (const RectTransform* box = t->gameObject().rectTransform())
            margins = box->offsetMin().y - box->offsetMax().y;
        rt.setSizeDelta({toastPlate_.x, std::max(toastPlate_.y, text + margins + kToastTextAir)});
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
