// Rewarded videos that unlock content: keeps one video loaded through the RewardedVideoSdk
// service, shows it on request, and on a video watched to the end unlocks what the request
// named (a product, a flavour, the machine, an animal). A skipped or failed video unlocks
// nothing. It survives scene loads; a duplicate destroys its own object.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/platform/rewarded_video.h"

namespace bw {

class callButton;
class selectedMilkType;

enum class RewardResult { Failed = 0, Skipped = 1, Finished = 2 };

// What a finished video for an animal calls on the selection scene's button of that name (its
// component named "Selector"): re-read the stored flag and refresh the lock mark.
class Unlockable {
  public:
    virtual ~Unlockable() = default;
    virtual void Unlocker() = 0;
};

class ShowRewardAd final : public Component,
                           public RewardedInitializationListener,
                           public RewardedLoadListener,
                           public RewardedShowListener {
    BW_COMPONENT(ShowRewardAd)

    static ShowRewardAd* inst(Engine& engine);

    static constexpr const char* kSkippedLine = "Ad skipped. Son, I am dissapointed in you";

    std::string rewardIdAndroid = "brindlewick-test-game";
    std::string rewardIdiOS = "brindlewick-test-game-ios";
    std::string rewardId;
    std::string ZoneID = "rewardedVideo";
    bool RewardTestMode = true;
    std::string tempUnlockObject;
    bool IsReady = false;
    std::function<void(RewardResult)> _callback;

    ShowRewardAd() = default;
    ShowRewardAd(const ShowRewardAd& other);  // the callback is not copied
    ~ShowRewardAd() override;

    void ShowAdCall(callButton& tempObject);
    void ShowAdCall(selectedMilkType& tempObject);
    void ShowAd(const std::string& tempObject);
    void AdCallbackhandler(RewardResult result);
    void ADSSetParams();
    void LoadAd();

    void OnInitializationComplete() override {}
    void OnInitializationFailed(RewardedInitError, std::string_view) override {}
    void OnRewardLoaded(std::string_view placementId) override;
    void OnRewardFailedToLoad(std::string_view placementId, RewardedLoadError error,
                              std::string_view message) override;
    void OnRewardShowStart(std::string_view) override {}
    void OnRewardShowClick(std::string_view) override {}
    void OnRewardShowComplete(std::string_view placementId, ShowCompletionState state) override;
    void OnRewardShowFailure(std::string_view placementId, RewardedShowError error,
                             std::string_view message) override;

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    RewardedVideoSdk* sdk() const;
    void show();
    std::optional<std::string> placement() const;  // none for an empty ZoneID
    std::optional<std::string> loadPlacement() const;

    bool zoneIsNone_ = false;                 // a request found ZoneID empty: the default placement
    RewardedVideoSdk* listenedTo_ = nullptr;  // the SDK that may still call back
};

}  // namespace bw
