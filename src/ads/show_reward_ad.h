// Rewarded videos that unlock content: keeps one video loaded through the RewardedVideoSdk
// service, shows it on request, and on a video watched to the end unlocks what the request
// named (a product, a flavour, the machine, an animal), then says so in a short notice. A
// skipped or failed video unlocks nothing and says nothing. It survives scene loads; a duplicate
// destroys its own object. It knows the content only as Unlockable, so the game's components sit
// above it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "ads/unlockable.h"
#include "engine/core/component.h"
#include "engine/platform/rewarded_video.h"

namespace bw {

enum class RewardResult { Failed = 0, Skipped = 1, Finished = 2 };

class ShowRewardAd final : public Component,
                           public RewardedInitializationListener,
                           public RewardedLoadListener,
                           public RewardedShowListener {
    BW_COMPONENT(ShowRewardAd)

    static ShowRewardAd* inst(Engine& engine);

    static constexpr const char* kSkippedLine = "Ad skipped. Son, I am dissapointed in you";
    // A finished video says so in a short notice, after the unlock: the XML text of this key.
    static constexpr const char* kRewardNoticeKey = "ads_reward_granted";
    static constexpr float kRewardNoticeSeconds = 2;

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

    // A request for a product button or a flavour button: a finished video calls its Unlocker().
    template <class T>
    void ShowAdCall(T& tempObject) {
        static_assert(std::is_base_of_v<Component, T> && std::is_base_of_v<Unlockable, T>);
        request([target = Ref<T>(tempObject)](RewardResult result) {
            if (result == RewardResult::Finished && target) target->Unlocker();
        });
    }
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
    // The empty-placement rule, `handler` as the callback, then the show.
    void request(std::function<void(RewardResult)> handler);
    void show();
    std::optional<std::string> placement() const;  // none for an empty ZoneID
    std::optional<std::string> loadPlacement() const;
    void noticeReward();

    bool zoneIsNone_ = false;                 // a request found ZoneID empty: the default placement
    RewardedVideoSdk* listenedTo_ = nullptr;  // the SDK that may still call back
};

}  // namespace bw
