// The overlay above every scene: what the local test ad networks put on screen (the rewarded
// video card, the interstitial card, the banner strip) and short notices (toasts), on one
// canvas that sorts above all others and survives scene loads.
//
// It shows what the networks say is up; the networks are the engine's LocalRewardedVideo and
// LocalMobileAds services, looked up each frame, so either may be missing, and whoever makes
// them moves them on (the app, with a FramePhase::Update hook: before this overlay's Update,
// through a card pause too). While a full-screen card (the rewarded video, the interstitial) is
// up, the game under it is paused as a phone pauses an app under an ad: the overlay holds the
// engine's card pause (see engine.h) and runs through it itself, and the app's mixer pauses
// with it. The banner pauses nothing. The cards take every pointer under them and every key;
// the back key, when it is let go, closes the interstitial as its close button does and skips
// the video as its skip button does, and its release never reaches the scene, even once the
// card has gone. The toast takes no input. The cards' backdrops cover the whole screen whatever
// its shape, their parts laid out on the centred 1080x1920 frame. The banner strip keeps its
// art's size (1080x160 reference pixels) whatever size the game asked for, centred on the edge
// it asked for.
//
// Objects, for automation scripts (all under the survivor root "AdOverlay"):
//   AdOverlay/Banner                   the strip, while a banner is loaded and not hidden
//   AdOverlay/Interstitial             the full-screen interstitial card
//   AdOverlay/Interstitial/Close       its close button
//   AdOverlay/RewardedCard             the full-screen rewarded video card
//   AdOverlay/RewardedCard/Title       "Test video"
//   AdOverlay/RewardedCard/Countdown   whole seconds left: "5" ... "1"
//   AdOverlay/RewardedCard/Progress/Fill   the video's progress (fillAmount, 0 to 1)
//   AdOverlay/Banner/Line, AdOverlay/Interstitial/Line   the test ad's own line of text
//   AdOverlay/RewardedCard/Skip        its skip button
//   AdOverlay/RewardedCard/Video       the video itself: a tap is an ad click
//   AdOverlay/Toast, AdOverlay/Toast/Label   the notice and its text (kept out of captures)
//   AdOverlay/Interstitial/Backdrop, AdOverlay/RewardedCard/Backdrop   the cards' pictures over
//                                      the whole screen; the cards' parts keep clear of a notch
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace bw {

class InputState;
class LocalRewardedVideo;
class LocalMobileAds;

class AdOverlay final : public Component {
    BW_COMPONENT(AdOverlay)

    static constexpr int kSortingOrder = 30000;  // above every scene canvas
    static constexpr float kToastSeconds = 3;
    static constexpr float kToastFadeSeconds = 0.25f;

    AdOverlay() = default;
    AdOverlay(const AdOverlay&) = delete;  // one per engine: it holds the card pause

    // Builds the overlay as a survivor root named "AdOverlay", its parts hidden; gives the one
    // already there, if any.
    static AdOverlay& create(Engine& engine);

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

    Ref<GameObject> banner_, interstitial_, rewardedCard_, toast_;
    Ref<Text> countdown_, toastLabel_;
    Ref<Image> progressFill_;
    Ref<GameObject> progressKnob_;
    Ref<CanvasGroup> toastGroup_;
    double toastUntil_ = 0;
    Engine::HookId keyHook_ = 0;
    bool backDown_ = false;  // the back key went down over the card and is not let go yet
    std::shared_ptr<std::vector<std::string>> notices_ =
        std::make_shared<std::vector<std::string>>();
};

}  // namespace bw
