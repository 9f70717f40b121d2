#include "ads/show_reward_ad.h"

#include "util/instances.h"

namespace bw {

ShowRewardAd* ShowRewardAd::inst(Engine& engine) {
    return registeredInstance<ShowRewardAd>(engine);
}
ShowRewardAd::ShowRewardAd(const ShowRewardAd& other)
    : Component(other),
      RewardedInitializationListener(other),
      RewardedLoadListener(other),
      RewardedShowListener(other),
      rewardIdAndroid(other.rewardIdAndroid),
      rewardIdiOS(other.rewardIdiOS),
      rewardId(other.rewardId),
      ZoneID(other.ZoneID),
      RewardTestMode(other.RewardTestMode),
      tempUnlockObject(other.tempUnlockObject),
      IsReady(other.IsReady) {}
ShowRewardAd::~ShowRewardAd() = default;
void ShowRewardAd::ShowAdCall(callButton&) {}
void ShowRewardAd::ShowAdCall(selectedMilkType&) {}
void ShowRewardAd::ShowAd(const std::string&) {}
void ShowRewardAd::AdCallbackhandler(RewardResult) {}
void ShowRewardAd::ADSSetParams() {}
void ShowRewardAd::LoadAd() {}
void ShowRewardAd::OnRewardLoaded(std::string_view) {}
void ShowRewardAd::OnRewardFailedToLoad(std::string_view, RewardedLoadError, std::string_view) {}
void ShowRewardAd::OnRewardShowComplete(std::string_view, ShowCompletionState) {}
void ShowRewardAd::OnRewardShowFailure(std::string_view, RewardedShowError, std::string_view) {}
void ShowRewardAd::visit(FieldVisitor&) {}
void ShowRewardAd::Awake() {}
void ShowRewardAd::OnDestroy() {}
RewardedVideoSdk* ShowRewardAd::sdk() const { return nullptr; }
void ShowRewardAd::show() {}
std::optional<std::string> ShowRewardAd::placement() const { return std::nullopt; }

}  // namespace bw
