// The mobile ads SDK for banners and interstitials, as the game talks to it: initialise (with a
// completion callback) plus one mediation partner's adapter, banner views with a size and a
// position, and interstitials that load, show and raise a closed event.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bw {

struct AdSize {
    int width = 0;  // density-independent pixels
    int height = 0;
    bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom };

// What a load asks for; the game builds it with no options.
struct AdRequest {
    std::vector<std::string> keywords;
};

class BannerView {
  public:
    virtual ~BannerView() = default;
    // Shows by itself once loaded, until hidden.
    virtual void load(const AdRequest& request) = 0;
    virtual void hide() = 0;
    virtual void show() = 0;
};

class InterstitialAd {
  public:
    using ClosedHandler = std::function<void(InterstitialAd& sender)>;
    virtual ~InterstitialAd() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;  // does nothing unless loaded
    // The closed event; the token removes the handler again.
    virtual int subscribeClosed(ClosedHandler handler) = 0;
    virtual void unsubscribeClosed(int token) = 0;
};

class MobileAdsSdk {
  public:
    virtual ~MobileAdsSdk() = default;
    virtual void initialize(std::function<void()> onComplete) = 0;
    virtual void initializeMediationPartner() = 0;
    // The anchored adaptive banner size for the current orientation at the given width.
    virtual AdSize anchoredAdaptiveBannerSize(int width) = 0;
    // Shared: the SDK keeps its ads alive while they raise events.
    virtual std::shared_ptr<BannerView> createBanner(std::string_view unitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(std::string_view unitId) = 0;
};

// --- test doubles: loads finish when the test says so ----------------------------------------

class FakeBannerView : public BannerView {
  public:
    FakeBannerView(std::string unitId, AdSize size, AdPosition position)
        : unitId(std::move(unitId)), size(size), position(position) {}
    void load(const AdRequest& request) override { loads.push_back(request); }
    void hide() override {
        hidden = true;
        ++hideCalls;
    }
    void show() override { hidden = false; }

    // Ends the last load; a loaded banner shows unless hidden.
    void finishLoad(bool success) { loaded = success; }
    bool visible() const { return loaded && !hidden; }

    const std::string unitId;
    const AdSize size;
    const AdPosition position;
    std::vector<AdRequest> loads;
    bool loaded = false;
    bool hidden = false;
    int hideCalls = 0;
};

class FakeInterstitialAd : public InterstitialAd {
  public:
    explicit FakeInterstitialAd(std::string unitId) : unitId(std::move(unitId)) {}
    void load(const AdRequest& request) override { loads.push_back(request); }
    bool isLoaded() const override { return loaded; }
    void show() override;
    int subscribeClosed(ClosedHandler handler) override;
    void unsubscribeClosed(int token) override;

    void finishLoad(bool success) { loaded = success; }
    // The player closes the ad: raises the closed event.
    void close();
    int subscribers() const { return static_cast<int>(handlers_.size()); }

    const std::string unitId;
    std::vector<AdRequest> loads;
    bool loaded = false;
    int showCalls = 0;  // every call
    int shown = 0;      // calls that put the ad on screen

  private:
    std::vector<std::pair<int, ClosedHandler>> handlers_;
    int nextToken_ = 1;
};

class FakeMobileAdsSdk : public MobileAdsSdk {
  public:
    void initialize(std::function<void()> onComplete) override {
        ++initializeCalls;
        onComplete_ = std::move(onComplete);
    }
    void initializeMediationPartner() override { ++partnerInitializations; }
    AdSize anchoredAdaptiveBannerSize(int width) override {
        sizeRequests.push_back(width);
        return {width, width >= 728 ? 90 : 50};
    }
    std::shared_ptr<BannerView> createBanner(std::string_view unitId, AdSize size,
                                             AdPosition position) override {
        banners.push_back(std::make_shared<FakeBannerView>(std::string(unitId), size, position));
        return banners.back();
    }
    std::shared_ptr<InterstitialAd> createInterstitial(std::string_view unitId) override {
        interstitials.push_back(std::make_shared<FakeInterstitialAd>(std::string(unitId)));
        return interstitials.back();
    }

    // Runs the completion callback of the last initialisation; false when there is none.
    bool completeInitialization() {
        auto callback = std::exchange(onComplete_, nullptr);
        if (!callback) return false;
        callback();
        return true;
    }

    int initializeCalls = 0;
    int partnerInitializations = 0;
    std::vector<int> sizeRequests;
    std::vector<std::shared_ptr<FakeBannerView>> banners;
    std::vector<std::shared_ptr<FakeInterstitialAd>> interstitials;

  private:
    std::function<void()> onComplete_;
};

}  // namespace bw
