// Banner and interstitial advertising across all scenes: a banner at the bottom for the whole
// run and an interstitial on every second counted scene change, through the MobileAdsSdk
// service. It survives scene loads; a later copy destroys its own object.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/platform/mobile_ads.h"

namespace bw {

class AdNetworkController final : public Component {
    BW_COMPONENT(AdNetworkController)

    static AdNetworkController* Instance(Engine& engine);

    std::string bannerIdAndroid = "brindlewick-test-banner";
    std::string interIdAndroid = "brindlewick-test-interstitial";
    std::string bannerIdiOS = "brindlewick-test-banner-ios";
    std::string interIdiOS = "brindlewick-test-interstitial-ios";
    std::string bannerId;
    std::string interId;
    bool isEnabled = true;
    std::shared_ptr<InterstitialAd> interstitial;
    std::shared_ptr<BannerView> bannerView;
    bool inited = false;
    int loadingsCount = 0;

    AdNetworkController() = default;
    AdNetworkController(const AdNetworkController& other);  // the SDK objects are not copied
    ~AdNetworkController() override;

    // One counted scene change: an interstitial on every second one.
    void SceneLoading();
    void Show(float time);
    void Init(bool need);
    void RemoveAds();
    bool IsLoaded() const;
    void HandleAdClosed();
    void RequestBanner();
    void RequestInterstitial();

    // Counts a scene change through the registered controller, if there is one.
    static void CountSceneChange(Engine& engine);

    void visit(FieldVisitor& v) override;

  protected:
    void Start() override;

  private:
    Routine showLater(float time);
    MobileAdsSdk* sdk() const;
    int closedToken_ = 0;
};

// Makes the controller on a surviving object unless one is alive, after putting the device
// language's words on the ad cards (localizeAdCards) and the platform's notices; every scene
// builder calls it.
void ensureAdNetworkController(Engine& engine);

}  // namespace bw
