// Rewarded videos that unlock content: keeps one video loaded through the RewardedVideoSdk
// service, shows it on request, and on a video watched to the end unlocks what the request
// named (a product, a flavour, the machine, an animal), then says so in a short notice. Every
// request takes one route: the content's stored lock is taken when the video is asked for,
// written in the content's own format when it has been watched to the end, and then the content
// shows it if its object is still there. A skipped or failed video unlocks nothing and says
// nothing. It survives scene loads; a duplicate destroys its own object. It knows the content
// only as Unlockable, so the game's components sit above it.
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

    // A request for a product or a flavour button: its stored lock is taken now, and written on
    // a finished video; then the button shows it, if it is still there.
    template <class T>
    void ShowAdCall(T& tempObject) {
        static_assert(std::is_base_of_v<Component, T> && std::is_base_of_v<Unlockable, T>);
        requestUnlock({tempObject.storedLock(), Ref<Component>(tempObject)});
    }
    // A request by name: kMachineLockKey for the machine, else the name of an animal selector's
    // object (its stored integer key). Skipping it writes kSkippedLine.
    void ShowAd(const std::string& tempObject);
    void AdCallbackhandler(RewardResult result);
    // Writes the stored lock of the last ShowAd request, then refreshes what shows it.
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
    // What one request unlocks: the lock taken when it was made, and the object that shows it.
    struct PendingUnlock {
        StoredLock lock;
        Ref<Component> shownBy;  // an Unlockable; null when it was never there or is gone
        bool byName = false;     // ShowAd's: found again by its key's name when gone
    };
    // The one route of every request: the result goes to the unlock (a finished video writes
    // the lock and refreshes its object), and a skip of a request by name is logged.
    void requestUnlock(PendingUnlock unlock);
    void unlock(const PendingUnlock& unlock);
    // The registered machine for kMachineLockKey, else the Unlockable on the object of that name.
    Component* unlockableNamed(const std::string& name) const;
    RewardedVideoSdk* sdk() const;
    // The empty-placement rule, `handler` as the callback, then the show.
    void request(std::function<void(RewardResult)> handler);
    void show();
    std::optional<std::string> placement() const;  // none for an empty ZoneID
    std::optional<std::string> loadPlacement() const;
    void noticeReward();

    PendingUnlock named_;                     // the last ShowAd request's, for ADSSetParams
    bool zoneIsNone_ = false;                 // a request found ZoneID empty: the default placement
    RewardedVideoSdk* listenedTo_ = nullptr;  // the SDK that may still call back
};

}  // namespace bw
