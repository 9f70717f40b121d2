// The local test ad networks the desktop and the tests run on, in place of the phone SDKs.
// They behave like the real ones as far as the game can tell: initialising and loading take a
// while, a rewarded video plays for a few seconds and can be skipped, an interstitial stays up
// until closed, a banner shows once loaded until hidden. Offline, every load fails.
//
// Nothing here draws or counts time by itself. The networks read the clock they are given (the
// app passes the engine's real time: headless runs are exact, and neither a time scale of 0 nor
// the pause their own full-screen cards put on the game freezes it) and answer whatever fell
// due when update() is called; the UI's AdOverlay calls it every frame and draws what the
// networks say is on screen. So every callback runs on the main thread, inside a frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/mobile_ads.h"
#include "engine/platform/rewarded_video.h"

namespace bw {

// Filled: every load succeeds. Offline: every load fails as if the device had no connection.
enum class LocalAdFill { Filled, Offline };

// Seconds of the network's clock.
using AdClock = std::function<double()>;

struct LocalAdTimings {
    double initializeSeconds = 0.25;  // initialise call to its completion
    double loadSeconds = 1.0;         // load call to its answer
    double videoSeconds = 5.0;        // a rewarded video's length, shown as a countdown
};

// --- rewarded videos -------------------------------------------------------------------------

// Loads before initialize() fail at once (NotInitialized); loads made while it runs are answered
// no sooner than it completes. A load makes one video of that placement ready; a show uses it
// up. Showing with nothing ready fails (NotReady), as does a second show while one plays
// (AlreadyShowing). Answers come on the next update(), in the order they fell due.
class LocalRewardedVideo final : public RewardedVideoSdk {
  public:
    LocalRewardedVideo(LocalAdFill fill, AdClock clock, LocalAdTimings timings = {});

    void initialize(std::string_view gameId, bool testMode,
                    RewardedInitializationListener* listener) override;
    void load(std::optional<std::string> placementId, RewardedLoadListener* listener) override;
    void show(std::optional<std::string> placementId, RewardedShowListener* listener) override;
    void forget(const AdListener& listener) override;

    // Ends a video whose time is up (Completed) and delivers every answer due by now.
    void update();

    // --- what the overlay shows and the player does ---
    bool playing() const { return playback_.has_value(); }
    // Whole seconds left of the video on screen, rounded up (5, 4, ... 1); 0 when none plays.
    int countdown() const;
    // Seconds left, unrounded; 0 when none plays.
    double secondsLeft() const;
    const std::string* playingPlacement() const;
    // The player skips the video on screen: it ends as Skipped. False when none plays.
    bool skip();
    // The player taps the video: OnRewardShowClick. False when none plays.
    bool click();

    bool ready(const std::optional<std::string>& placementId) const;
    bool initialized() const { return initialized_; }
    LocalAdFill fill() const { return fill_; }
    const LocalAdTimings& timings() const { return timings_; }

    std::string defaultPlacementId = "rewardedVideo";

  private:
    enum class Kind { InitDone, LoadDone, ShowStart, ShowClick, ShowEnd, ShowFailed };
    struct Event {
        double due = 0;
        std::uint64_t order = 0;
        Kind kind = Kind::InitDone;
        std::string placement;
        AdListener* listener = nullptr;  // null once forgotten
        bool ok = true;                  // a load that succeeds
        RewardedLoadError loadError = RewardedLoadError::Internal;
        RewardedShowError showError = RewardedShowError::Internal;
        ShowCompletionState state = ShowCompletionState::Unknown;
        std::string message;
    };
    struct Playback {
        std::string placement;
        RewardedShowListener* listener = nullptr;
        const AdListener* identity = nullptr;
        double endsAt = 0;
    };

    std::string placementOf(const std::optional<std::string>& id) const {
        return id.value_or(defaultPlacementId);
    }
    Event& queue(double due, Kind kind, std::string placement, AdListener* listener);
    void failShow(std::string placement, RewardedShowListener* listener, RewardedShowError error,
                  std::string message);
    void endPlayback(ShowCompletionState state);
    void deliver(Event& event);

    LocalAdFill fill_;
    AdClock clock_;
    LocalAdTimings timings_;
    std::vector<Event> events_;
    std::uint64_t nextOrder_ = 0;
    std::optional<double> initDoneAt_;  // set by initialize()
    bool initialized_ = false;          // its completion was delivered
    std::vector<std::string> ready_;    // one entry per loaded, unshown video
    std::optional<Playback> playback_;
};

// --- banners and interstitials ---------------------------------------------------------------

// What a network shares with the ads it made: the clock, the fill and the ads alive.
struct LocalAdNetworkState;

// Offline, a load leaves the banner unloaded (the interface has no failure event).
class LocalBannerView final : public BannerView {
  public:
    // Made by LocalMobileAds::createBanner.
    LocalBannerView(std::shared_ptr<LocalAdNetworkState> network, std::string unitId, AdSize size,
                    AdPosition position);

    void load(const AdRequest& request) override;
    void hide() override { hidden_ = true; }
    void show() override { hidden_ = false; }

    bool loaded() const { return loaded_; }
    bool visible() const { return loaded_ && !hidden_; }
    const std::string& unitId() const { return unitId_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }

  private:
    friend class LocalMobileAds;
    std::shared_ptr<LocalAdNetworkState> network_;
    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    std::optional<double> loadDue_;
    bool loaded_ = false;
    bool hidden_ = false;
};

// An interstitial is shown once per load; show() does nothing unless it is loaded and no other
// interstitial is up. close() takes it down and raises the closed event.
class LocalInterstitialAd final : public InterstitialAd,
                                  public std::enable_shared_from_this<LocalInterstitialAd> {
  public:
    // Made by LocalMobileAds::createInterstitial.
    LocalInterstitialAd(std::shared_ptr<LocalAdNetworkState> network, std::string unitId);

    void load(const AdRequest& request) override;
    bool isLoaded() const override { return loaded_; }
    void show() override;
    int subscribeClosed(ClosedHandler handler) override;
    void unsubscribeClosed(int token) override;

    bool showing() const { return showing_; }
    // The player closes it; false when it was not up.
    bool close();
    const std::string& unitId() const { return unitId_; }

  private:
    friend class LocalMobileAds;
    std::shared_ptr<LocalAdNetworkState> network_;
    std::string unitId_;
    std::optional<double> loadDue_;
    bool loaded_ = false;
    bool showing_ = false;
    std::vector<std::pair<int, ClosedHandler>> handlers_;
    int nextToken_ = 1;
};

class LocalMobileAds final : public MobileAdsSdk {
  public:
    LocalMobileAds(LocalAdFill fill, AdClock clock, LocalAdTimings timings = {});
    ~LocalMobileAds() override;

    void initialize(std::function<void()> onComplete) override;
    void initializeMediationPartner() override { ++partnerInitializations_; }
    // Full width; 90 dp tall from 728 dp on (tablets), 50 below; nothing for a width of 0 or less.
    AdSize anchoredAdaptiveBannerSize(int width) override;
    std::shared_ptr<BannerView> createBanner(std::string_view unitId, AdSize size,
                                             AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(std::string_view unitId) override;

    // Finishes the loads and the initialisation that fell due.
    void update();

    // The banner on screen: the newest one alive that is loaded and not hidden; null if none.
    const LocalBannerView* visibleBanner() const;
    // The interstitial on screen, or null. The network keeps it alive until it is closed.
    LocalInterstitialAd* showingInterstitial() const;
    bool closeInterstitial();

    bool initialized() const;
    int partnerInitializations() const { return partnerInitializations_; }

  private:
    std::shared_ptr<LocalAdNetworkState> state_;
    int partnerInitializations_ = 0;
};

}  // namespace bw
