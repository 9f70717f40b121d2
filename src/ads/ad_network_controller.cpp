#include "ads/ad_network_controller.h"

namespace bw {

AdNetworkController* AdNetworkController::Instance(Engine&) { return nullptr; }
AdNetworkController::AdNetworkController(const AdNetworkController& other) : Component(other) {}
AdNetworkController::~AdNetworkController() = default;
void AdNetworkController::SceneLoading() {}
void AdNetworkController::Show(float) {}
void AdNetworkController::Init(bool) {}
void AdNetworkController::RemoveAds() {}
bool AdNetworkController::IsLoaded() const { return true; }
void AdNetworkController::HandleAdClosed() {}
void AdNetworkController::RequestBanner() {}
void AdNetworkController::RequestInterstitial() {}
void AdNetworkController::CountSceneChange(Engine&) {}
void ensureAdNetworkController(Engine&) {}
void AdNetworkController::visit(FieldVisitor&) {}
void AdNetworkController::Start() {}
Routine AdNetworkController::showLater(float) { co_return; }
MobileAdsSdk* AdNetworkController::sdk() const { return nullptr; }

}  // namespace bw
