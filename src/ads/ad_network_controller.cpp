/*
 * Runs a banner and an interstitial through the MobileAdsSdk service for the one registered
 * controller. Start() claims the registration, sets the ad ids and calls Init(true), which
 * requests both ads; counted scene changes then reach SceneLoading(), which tries to show the
 * interstitial on alternate calls. When an interstitial closes, its callback leads to
 * HandleAdClosed(), which requests the next one. The isEnabled flag gates requests and shows, and
 * RemoveAds() clears it.
 */
#include "ads/ad_network_controller.h"

#include "ads/ad_card_texts.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/device.h"
#include "localization/platform_texts.h"
#include "util/instances.h"

namespace bw {

namespace {

// Shows an SDK object's state in the inspector; it cannot be set from text.
class AdState final : public TextField {
  public:
    explicit AdState(std::string state) : state_(std::move(state)) {}
    std::string get() const override { return state_; }
    bool set(std::string_view) override { return false; }

  private:
    std::string state_;
};

// The banner spans the screen's width in density-independent pixels (160 per inch).
int screenWidthDp(Engine& engine) {
    const Screen* screen = engine.services().get<Screen>();
    if (!screen) return 0;
    // A screen 1080 pixels wide at 480 dpi gives 1080 * 160 / 480 = 360. An unknown dpi counts as
    // 160, so the width stays as it is; a dpi of zero or below skips the division.
    const float dpi = screen->dpi().value_or(160.0f);
    return dpi > 0 ? static_cast<int>(static_cast<float>(screen->width()) * 160.0f / dpi)
                   : screen->width();
}

}  // namespace

AdNetworkController* AdNetworkController::Instance(Engine& engine) {
    return registeredInstance<AdNetworkController>(engine);
}

// closedToken_ starts at 0 in the copy, so the copy never unsubscribes the original's listener.
AdNetworkController::AdNetworkController(const AdNetworkController& other)
    : Component(other),
      bannerIdAndroid(other.bannerIdAndroid),
      interIdAndroid(other.interIdAndroid),
      bannerIdiOS(other.bannerIdiOS),
      interIdiOS(other.interIdiOS),
      bannerId(other.bannerId),
      interId(other.interId),
      isEnabled(other.isEnabled),
      inited(other.inited),
      loadingsCount(other.loadingsCount) {}

AdNetworkController::~AdNetworkController() {
    // The SDK may outlive us and keep the interstitial; it must not call into a dead component.
    if (interstitial && closedToken_ != 0) interstitial->unsubscribeClosed(closedToken_);
}

MobileAdsSdk* AdNetworkController::sdk() const {
    return engine().services().get<MobileAdsSdk>();
}

void AdNetworkController::Start() {
    // Only the controller that holds the registration goes on to initialise the SDK and request
    // ads.
    if (!claimInstance(*this)) {
        engine().destroy(gameObject());
        return;
    }
    engine().dontDestroyOnLoad(gameObject());
    // The requests made through Init() read bannerId and interId, so both are filled first.
    bannerId = bannerIdAndroid;
    interId = interIdAndroid;
    MobileAdsSdk* s = sdk();
    if (!s) {
        log().info("AdNetworkController: no mobile ads SDK; banners and interstitials are off.");
        // Clearing isEnabled makes IsLoaded() answer true and later shows and requests return at
        // once.
        RemoveAds();
        return;
    }
    s->initialize([] {});
    s->initializeMediationPartner();
    Init(true);
}

void AdNetworkController::SceneLoading() {
    // The count is tested before it rises: from 0, the first call shows nothing, the second (count
    // 1) shows, the third (count 2) does not. It rises even when no ad was ready, so a missed turn
    // is not made up on the next change.
    if (loadingsCount % 2 != 0) Show(0);
    ++loadingsCount;
}

void AdNetworkController::CountSceneChange(Engine& engine) {
    if (AdNetworkController* controller = Instance(engine)) controller->SceneLoading();
}

void AdNetworkController::Show(float time) {
    if (!isEnabled) return;
    if (time > 0) {
        startRoutine(showLater(time));
        return;
    }
    // An interstitial that is not loaded yet is skipped, not queued.
    if (interstitial && interstitial->isLoaded()) interstitial->show();
}

Routine AdNetworkController::showLater(float time) {
    co_await WaitForSeconds{time};
    // Ads removed during the wait stay removed.
    if (isEnabled && interstitial && interstitial->isLoaded()) interstitial->show();
}

void AdNetworkController::Init(bool need) {
    // Only the first Init(true) requests ads; Init(false) or a repeated Init(true) goes on to
    // RemoveAds().
    if (need && !inited) {
        inited = true;
        RequestBanner();
        RequestInterstitial();
        return;
    }
    RemoveAds();
}

void AdNetworkController::RemoveAds() {
    isEnabled = false;
    if (bannerView) bannerView->hide();
}

bool AdNetworkController::IsLoaded() const {
    // With ads off, true means there is nothing to wait for, not that Show() will display
    // something.
    if (!isEnabled) return true;
    return interstitial && interstitial->isLoaded();
}

void AdNetworkController::HandleAdClosed() {
    if (!isEnabled) return;
    // The token belongs to the ad that just closed, so it is given back before
    // RequestInterstitial() replaces the pointer.
    if (interstitial && closedToken_ != 0) interstitial->unsubscribeClosed(closedToken_);
    closedToken_ = 0;
    RequestInterstitial();
}

void AdNetworkController::RequestBanner() {
    if (!isEnabled) return;
    MobileAdsSdk* s = sdk();
    if (!s) return;
    const AdSize size = s->anchoredAdaptiveBannerSize(screenWidthDp(engine()));
    bannerView = s->createBanner(bannerId, size, AdPosition::Bottom);
    if (bannerView) bannerView->load(AdRequest{});
}

void AdNetworkController::RequestInterstitial() {
    if (!isEnabled) return;
    MobileAdsSdk* s = sdk();
    if (!s) return;
    interstitial = s->createInterstitial(interId);
    closedToken_ = 0;
    if (!interstitial) return;
    interstitial->load(AdRequest{});
    // The callback holds a Ref, not a bare this: the SDK may keep the ad longer than the component
    // lives, and the Ref then tests false.
    closedToken_ =
        interstitial->subscribeClosed([self = Ref<AdNetworkController>(*this)](InterstitialAd&) {
            if (self) self->HandleAdClosed();
        });
}

void AdNetworkController::visit(FieldVisitor& v) {
    v.field("bannerIdAndroid", bannerIdAndroid);
    v.field("interIdAndroid", interIdAndroid);
    v.field("bannerIdiOS", bannerIdiOS);
    v.field("interIdiOS", interIdiOS);
    v.field("bannerId", bannerId);
    v.field("interId", interId);
    v.field("isEnabled", isEnabled);
    AdState inter(!interstitial ? "none" : interstitial->isLoaded() ? "loaded" : "loading");
    v.field("interstitial", inter);
    AdState banner(bannerView ? "requested" : "none");
    v.field("bannerView", banner);
    v.field("inited", inited);
    v.field("loadingsCount", loadingsCount);
}

void ensureAdNetworkController(Engine& engine) {
    // Both text refreshes come before the early returns, so they also happen when a controller
    // already exists.
    localizeAdCards(engine);
    localizePlatformTexts(engine);
    if (AdNetworkController::Instance(engine)) return;
    // One made earlier in this load has not started (and registered) yet.
    if (engine.findObjectOfType<AdNetworkController>(true)) return;
    engine.createObject("AdNetworkController").addComponent<AdNetworkController>();
}

}  // namespace bw
