// The overlay above every scene: what the local test ad networks put on screen (the rewarded
// video card, the interstitial card, the banner strip) and short notices (toasts), on one
// canvas that sorts above all others and survives scene loads.
//
// The overlay is the mechanism; the game draws the parts (AdOverlayParts) under its root and
// hands them over with setParts(). The overlay shows what the networks say is up; the networks
// are the engine's LocalRewardedVideo and LocalMobileAds services, looked up each frame, so
// either may be missing, and whoever makes them moves them on (the app, with a
// FramePhase::Update hook: before this overlay's Update, through a card pause too). While a
// full-screen card (the rewarded video, the interstitial) is up, the game under it is paused as a
// phone pauses an app under an ad: the overlay holds the engine's card pause (see engine.h) and
// runs through it itself, and the app's mixer pauses with it. The banner pauses nothing. The
// cards take every pointer under them and every key; the back key, when it is let go, closes
// the interstitial as its close button does and skips the video as its skip button does, and
// its release never reaches the scene, even once the card has gone; a back key held down before
// the card came up does nothing when let go over it. The toast takes no input. The banner strip
// keeps the size the game drew it at whatever size was asked for, centred on the edge that was
// asked for. The cards' countdown shows whole seconds left, their progress bar fills from 0 to
// 1 and its knob rides on the fill's end. A notice shows for its time of real seconds, fading
// at the end, low on the screen, or higher where that would cover a button of the scene; its
// plate grows taller with its lines of text.
//
// Objects, for automation scripts: the survivor root "AdOverlay", and under it the parts, named
// by the game that draws them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace bw {

class InputState;
class LocalRewardedVideo;
class LocalMobileAds;

// What the game draws for the overlay, each part under the overlay's root. Every part is
// optional: a missing one is not shown.
struct AdOverlayParts {
    Ref<GameObject> banner;  // the strip, pivoted on its bottom edge's middle
    Ref<GameObject> interstitial;
    Ref<Button> interstitialClose;
    Ref<GameObject> rewardedCard;
    Ref<Button> videoSkip;
    Ref<Button> video;  // the video itself: a tap is an ad click
    Ref<Text> countdown;
    Ref<Image> progressFill;       // filled from the left as the video plays
    Ref<GameObject> progressKnob;  // anchored within the bar, moved along it
    Ref<GameObject> toast;         // the notice; its place is the overlay's
    Ref<Text> toastLabel;
    Ref<CanvasGroup> toastGroup;  // fades the notice; it should let taps through
};

class AdOverlay final : public Component {
    BW_COMPONENT(AdOverlay)

    static constexpr int kSortingOrder = 30000;  // above every scene canvas
    static constexpr float kToastSeconds = 3;
    static constexpr float kToastFadeSeconds = 0.25f;

    AdOverlay() = default;
    AdOverlay(const AdOverlay&) = delete;  // one per engine: it holds the card pause

    // Builds the overlay as a survivor root named "AdOverlay" (a canvas on the 1080x1920
    // reference frame, growing past it on a screen's longer side), with no parts yet; gives the
    // one already there, if any.
    static AdOverlay& create(Engine& engine);
    // The game's parts: wires the buttons to the networks, puts the notice at its first place and
    // hides every part until the networks say it is up.
    void setParts(const AdOverlayParts& parts);
    bool hasParts() const { return hasParts_; }

    // Shows `text` on the toast for `seconds` of real time (fading out at the end); a new
    // notice replaces the one showing. It goes low on the screen, or higher where that would
    // cover a button of the scene.
    void showToast(std::string text, float seconds = kToastSeconds);
    bool toastShowing() const;

    // A notice handler for code outside the components (the desktop share sheet): notices are
    // shown by the overlay's next Update or LateUpdate. The handler may outlive the overlay;
    // it then does nothing.
    std::function<void(const std::string& notice)> noticeHandler();
    // A video or interstitial card is up (it also takes the keys and pauses the game).
    bool cardShowing() const;
    // The back key on a card: skips the video, else closes the interstitial. False when no
    // card is up.
    bool back();

    void visit(FieldVisitor& v) override;

  protected:
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    LocalRewardedVideo* rewarded() const;
    LocalMobileAds* mobileAds() const;
    void takeNotices();
    void takeKeys(InputState& input);
    void placeToast();
    // Shows and hides the parts as the networks say, and fades the toast.
    void sync();

    bool hasParts_ = false;
    Ref<GameObject> banner_, interstitial_, rewardedCard_, toast_;
    Ref<Text> countdown_, toastLabel_;
    Ref<Image> progressFill_;
    Ref<GameObject> progressKnob_;
    Ref<CanvasGroup> toastGroup_;
    Vec2 toastPlate_;  // the notice's smallest plate: its size as the game drew it
    double toastUntil_ = 0;
    Engine::HookId keyHook_ = 0;
    bool backDown_ = false;  // the back key went down over the card and is not let go yet
    std::shared_ptr<std::vector<std::string>> notices_ =
        std::make_shared<std::vector<std::string>>();
};

}  // namespace bw
