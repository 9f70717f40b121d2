// The rewarded-video ads SDK as the game talks to it: initialise with a game id, load a
// placement, show it, and listener callbacks for each step. A show ends as skipped, completed,
// or in a third state that reports neither. Callbacks arrive on the main thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

enum class ShowCompletionState { Skipped, Completed, Unknown };
enum class RewardedInitError { Internal, InvalidArgument, AdBlockerDetected };
enum class RewardedLoadError { NotInitialized, Internal, InvalidArgument, NoFill, Timeout };
enum class RewardedShowError {
    NotInitialized,
    NotReady,
    VideoPlayerError,
    InvalidArgument,
    NoConnection,
    AlreadyShowing,
    Internal,
};

const char* toString(ShowCompletionState state);

// Common base of every ad listener, so one object that listens to several steps can be told
// apart from others when it goes away (see forget()).
class AdListener {
  public:
    virtual ~AdListener() = default;
};

class RewardedInitializationListener : public virtual AdListener {
  public:
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(RewardedInitError error, std::string_view message) = 0;
};

class RewardedLoadListener : public virtual AdListener {
  public:
    virtual void OnRewardLoaded(std::string_view placementId) = 0;
    virtual void OnRewardFailedToLoad(std::string_view placementId, RewardedLoadError error,
                                      std::string_view message) = 0;
};

class RewardedShowListener : public virtual AdListener {
  public:
    virtual void OnRewardShowStart(std::string_view placementId) = 0;
    virtual void OnRewardShowClick(std::string_view placementId) = 0;
    virtual void OnRewardShowComplete(std::string_view placementId, ShowCompletionState state) = 0;
    virtual void OnRewardShowFailure(std::string_view placementId, RewardedShowError error,
                                     std::string_view message) = 0;
};

class RewardedVideoSdk {
  public:
    virtual ~RewardedVideoSdk() = default;
    // Listeners may be null; a listener that goes away first must be forgotten.
    virtual void initialize(std::string_view gameId, bool testMode,
                            RewardedInitializationListener* listener) = 0;
    // No placement id: the SDK's default placement.
    virtual void load(std::optional<std::string> placementId, RewardedLoadListener* listener) = 0;
    virtual void show(std::optional<std::string> placementId, RewardedShowListener* listener) = 0;
    // Drops every pending callback to the listener (call it from the listener's destruction).
    virtual void forget(const AdListener& listener) = 0;
};

// Test double: records every call and answers only when the test says so, oldest request
// first. Callbacks name the placement asked for, or defaultPlacementId when none was.
class FakeRewardedVideoSdk : public RewardedVideoSdk {
  public:
    struct Initialization {
        std::string gameId;
        bool testMode = false;
        RewardedInitializationListener* listener = nullptr;
        bool answered = false;
        const AdListener* identity = nullptr;  // taken while the listener was alive
    };
    template <typename Listener>
    struct Request {
        std::optional<std::string> placementId;
        Listener* listener = nullptr;
        bool answered = false;
        const AdListener* identity = nullptr;
    };
    using LoadRequest = Request<RewardedLoadListener>;
    using ShowRequest = Request<RewardedShowListener>;

    void initialize(std::string_view gameId, bool testMode,
                    RewardedInitializationListener* listener) override;
    void load(std::optional<std::string> placementId, RewardedLoadListener* listener) override;
    void show(std::optional<std::string> placementId, RewardedShowListener* listener) override;
    void forget(const AdListener& listener) override;

    // Each answers the oldest open request of its kind; false when none was open.
    bool completeInitialization();
    bool failInitialization(RewardedInitError error, std::string message = "init failed");
    bool loadSucceeds();
    bool loadFails(RewardedLoadError error = RewardedLoadError::NoFill,
                   std::string message = "no fill");
    // The video of the oldest open show starts, or its ad is clicked; the show stays open.
    bool startShow();
    bool clickShow();
    // The oldest open show ends with a completion state, or fails.
    bool finishShow(ShowCompletionState state);
    bool failShow(RewardedShowError error = RewardedShowError::NotReady,
                  std::string message = "show failed");

    int openLoads() const;
    int openShows() const;

    std::string defaultPlacementId = "rewardedVideo";
    std::vector<Initialization> initializations;
    std::vector<LoadRequest> loads;
    std::vector<ShowRequest> shows;

  private:
    std::string placementOf(const std::optional<std::string>& id) const {
        return id.value_or(defaultPlacementId);
    }
};

}  // namespace bw
