/*
 * Simulates two ad networks on a clock supplied by the caller: a request records when its answer
 * is due, and update() later settles what has fallen due. The rewarded side keeps one list of
 * pending events, which its requests add to and update() delivers in due order, so no listener is
 * called from inside a request. On the other side the network and its ads share one state object,
 * and update() settles the load deadline each ad holds. Closing an interstitial is different: its
 * handlers run within the close call. Rewarded loads need initialize() first; banner and
 * interstitial loads do not.
 */
#include "engine/platform/local_ads.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bw {

namespace {

// Frame times are sums of float steps: a load asked for 1 s ahead is due on the frame that
// reaches it, not one frame later because of a rounding crumb.
constexpr double kSlack = 1e-6;

// With a due time of 1.0, a clock at 0.9999995 already counts, since 1.0 <= 1.0000005.
bool isDue(double due, double now) {
    return due <= now + kSlack;
}

}  // namespace

// --- rewarded videos -------------------------------------------------------------------------

LocalRewardedVideo::LocalRewardedVideo(LocalAdFill fill, AdClock clock, LocalAdTimings timings)
    : fill_(fill), clock_(std::move(clock)), timings_(timings) {}

// The returned reference lets the caller fill in the fields particular to its kind. It points into
// a vector, so it must not be used after another event is queued.
LocalRewardedVideo::Event& LocalRewardedVideo::queue(double due, Kind kind, std::string placement,
                                                     AdListener* listener) {
    Event& e = events_.emplace_back();
    e.due = due;
    // Numbers rise with each request; they settle ties between equal due times and let update()
    // tell old events from new ones.
    e.order = nextOrder_++;
    e.kind = kind;
    e.placement = std::move(placement);
    e.listener = listener;
    return e;
}

void LocalRewardedVideo::initialize(std::string_view, bool,
                                    RewardedInitializationListener* listener) {
    const double now = clock_();
    // A second call completes with the first one (or at once, when that is done).
    if (!initDoneAt_) initDoneAt_ = now + timings_.initializeSeconds;
    // With the default 0.25 s, a first call at 0 and a second at 0.1 are both due at 0.25; a call
    // at 3 is due at 3, so on the next update.
    queue(std::max(now, *initDoneAt_), Kind::InitDone, {}, listener);
}

void LocalRewardedVideo::load(std::optional<std::string> placementId,
                              RewardedLoadListener* listener) {
    const double now = clock_();
    std::string placement = placementOf(placementId);
    if (!initDoneAt_) {
        // Due now, but still delivered by update(), so the listener is not called back from within
        // load().
        Event& e = queue(now, Kind::LoadDone, std::move(placement), listener);
        e.ok = false;
        e.loadError = RewardedLoadError::NotInitialized;
        e.message = "the ads were not initialised: call initialize before load";
        return;
    }
    // If loading took 0.1 s and initialising 0.25 s, a load made at 0 right after initialize()
    // would be due at 0.25. The tie goes to the lower order number, so the initialisation is still
    // reported first.
    Event& e = queue(std::max(now + timings_.loadSeconds, *initDoneAt_), Kind::LoadDone,
                     std::move(placement), listener);
    if (fill_ == LocalAdFill::Offline) {
        e.ok = false;
        e.loadError = RewardedLoadError::NoFill;
        e.message = "offline";
    }
}

void LocalRewardedVideo::failShow(std::string placement, RewardedShowListener* listener,
                                  RewardedShowError error, std::string message) {
    Event& e = queue(clock_(), Kind::ShowFailed, std::move(placement), listener);
    e.showError = error;
    e.message = std::move(message);
}

void LocalRewardedVideo::show(std::optional<std::string> placementId,
                              RewardedShowListener* listener) {
    std::string placement = placementOf(placementId);
    // Checked before the ready list, so a show refused because another video is playing does not
    // use up a loaded one.
    if (playback_) {
        failShow(std::move(placement), listener, RewardedShowError::AlreadyShowing,
                 "a video is already playing");
        return;
    }
    auto it = std::find(ready_.begin(), ready_.end(), placement);
    if (it == ready_.end()) {
        // The placement is copied, not moved: the message argument reads it too, and the order in
        // which arguments are initialised is not fixed.
        failShow(placement, listener, RewardedShowError::NotReady,
                 "no video is loaded for the placement " + placement);
        return;
    }
    // Removes one entry only; a placement loaded twice can still be shown once more.
    ready_.erase(it);
    const double now = clock_();
    // The listener is stored twice: one pointer to call, which forget() may clear, and one as its
    // base, kept only for comparing addresses.
    playback_ = Playback{placement, listener, listener, now + timings_.videoSeconds};
    queue(now, Kind::ShowStart, std::move(placement), listener);
}

// Forgetting silences the listener but cancels nothing: a pending load still makes its video ready
// and a playing video still runs to its end.
void LocalRewardedVideo::forget(const AdListener& listener) {
    for (Event& e : events_)
        if (e.listener == &listener) e.listener = nullptr;
    if (playback_ && playback_->identity == &listener) playback_->listener = nullptr;
}

void LocalRewardedVideo::endPlayback(ShowCompletionState state) {
    // The playback is taken out and cleared first, so playing() is false at once and a new show is
    // possible before the end event has been delivered.
    Playback ended = std::move(*playback_);
    playback_.reset();
    Event& e = queue(clock_(), Kind::ShowEnd, std::move(ended.placement), ended.listener);
    e.state = state;
}

void LocalRewardedVideo::update() {
    const double now = clock_();
    // Runs before the limit is read, so the end event it queues is delivered in this same update.
    if (playback_ && isDue(playback_->endsAt, now)) endPlayback(ShowCompletionState::Completed);
    // Answers asked for by the callbacks below wait for the next update, so a listener that
    // retries at once cannot keep this loop going.
    const std::uint64_t limit = nextOrder_;
    for (;;) {
        auto next = events_.end();
        for (auto it = events_.begin(); it != events_.end(); ++it) {
            // Later events may sit anywhere in the list, as due times do not follow queue order: a
            // click queued after a load can be due before it.
            if (it->order >= limit || !isDue(it->due, now)) continue;
            if (next == events_.end() || it->due < next->due ||
                (it->due == next->due && it->order < next->order))
                next = it;
        }
        if (next == events_.end()) break;
        // Moved out and erased before delivery, because the callback may queue events and
        // reallocate the list. The search then starts again from the beginning, which also
        // respects any forget() made by the callback.
        Event event = std::move(*next);
        events_.erase(next);
        deliver(event);
    }
}

// Listeners are stored as the base they were given as, so the calls below go back down to the
// interface the request came with.
void LocalRewardedVideo::deliver(Event& e) {
    // A forgotten or null listener makes the cast yield null, so the state changes below still
    // happen but no call is made.
    switch (e.kind) {
        case Kind::InitDone:
            initialized_ = true;
            if (auto* l = dynamic_cast<RewardedInitializationListener*>(e.listener))
                l->OnInitializationComplete();
            return;
        case Kind::LoadDone: {
            auto* l = dynamic_cast<RewardedLoadListener*>(e.listener);
            if (e.ok) {
                // Recorded before the callback, so a listener can call show() for this placement
                // straight from OnRewardLoaded.
                ready_.push_back(e.placement);
                if (l) l->OnRewardLoaded(e.placement);
            } else if (l) {
                l->OnRewardFailedToLoad(e.placement, e.loadError, e.message);
            }
            return;
        }
        case Kind::ShowStart:
            if (auto* l = dynamic_cast<RewardedShowListener*>(e.listener))
                l->OnRewardShowStart(e.placement);
            return;
        case Kind::ShowClick:
            if (auto* l = dynamic_cast<RewardedShowListener*>(e.listener))
                l->OnRewardShowClick(e.placement);
            return;
        case Kind::ShowEnd:
            if (auto* l = dynamic_cast<RewardedShowListener*>(e.listener))
                l->OnRewardShowComplete(e.placement, e.state);
            return;
        case Kind::ShowFailed:
            if (auto* l = dynamic_cast<RewardedShowListener*>(e.listener))
                l->OnRewardShowFailure(e.placement, e.showError, e.message);
            return;
    }
}

double LocalRewardedVideo::secondsLeft() const {
    if (!playback_) return 0;
    // The clock can pass the end before update() ends the playback; the floor keeps the result
    // from going negative.
    return std::max(0.0, playback_->endsAt - clock_());
}

int LocalRewardedVideo::countdown() const {
    if (!playback_) return 0;
    // 3.2 s left gives 4, and 4.0000005 gives 4 instead of 5 thanks to the slack. The minimum of 1
    // holds until update() or skip() ends the playback.
    return std::max(1, static_cast<int>(std::ceil(secondsLeft() - kSlack)));
}

// The pointer refers to the current playback and is valid only until that ends.
const std::string* LocalRewardedVideo::playingPlacement() const {
    return playback_ ? &playback_->placement : nullptr;
}

// The end event waits for the next update(). If the time is already up but update() has not run
// yet, the skip wins and the video ends as Skipped.
bool LocalRewardedVideo::skip() {
    if (!playback_) return false;
    endPlayback(ShowCompletionState::Skipped);
    return true;
}

bool LocalRewardedVideo::click() {
    if (!playback_) return false;
    queue(clock_(), Kind::ShowClick, playback_->placement, playback_->listener);
    return true;
}

bool LocalRewardedVideo::ready(const std::optional<std::string>& placementId) const {
    return std::find(ready_.begin(), ready_.end(), placementOf(placementId)) != ready_.end();
}

// --- banners and interstitials ---------------------------------------------------------------

struct LocalAdNetworkState {
    LocalAdFill fill;
    AdClock clock;
    LocalAdTimings timings;
    // Empty until the first initialize() call, which fixes it for good.
    std::optional<double> initDue;
    std::vector<std::function<void()>> onInitialized;
    bool initialized = false;
    // Weak references in order of creation: the network does not keep these ads alive, and
    // visibleBanner() relies on the order.
    std::vector<std::weak_ptr<LocalBannerView>> banners;
    std::vector<std::weak_ptr<LocalInterstitialAd>> interstitials;
    std::shared_ptr<LocalInterstitialAd> showing;  // kept alive while it is up
};

LocalBannerView::LocalBannerView(std::shared_ptr<LocalAdNetworkState> network, std::string unitId,
                                 AdSize size, AdPosition position)
    : network_(std::move(network)), unitId_(std::move(unitId)), size_(size), position_(position) {}

void LocalBannerView::load(const AdRequest&) {
    // A repeated load restarts the wait. The loaded flag keeps its old value until the answer, so
    // a banner already on screen stays there meanwhile.
    loadDue_ = network_->clock() + network_->timings.loadSeconds;
}

LocalInterstitialAd::LocalInterstitialAd(std::shared_ptr<LocalAdNetworkState> network,
                                         std::string unitId)
    : network_(std::move(network)), unitId_(std::move(unitId)) {}

void LocalInterstitialAd::load(const AdRequest&) {
    loadDue_ = network_->clock() + network_->timings.loadSeconds;
}

void LocalInterstitialAd::show() {
    if (!loaded_ || network_->showing) return;
    // Spends the load: showing again needs another load, which may be started while this ad is
    // still up.
    loaded_ = false;
    showing_ = true;
    // Requires the ad to be owned by a shared_ptr, as createInterstitial arranges. From here the
    // ad and the shared state own each other until close() or the network's destructor lets go.
    network_->showing = shared_from_this();
}

int LocalInterstitialAd::subscribeClosed(ClosedHandler handler) {
    handlers_.emplace_back(nextToken_, std::move(handler));
    // Tokens start at 1 and are not reused within an ad, so a stale one removes nothing.
    return nextToken_++;
}

void LocalInterstitialAd::unsubscribeClosed(int token) {
    std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
}

bool LocalInterstitialAd::close() {
    if (!showing_) return false;
    // The network's hold may be the last one: stay alive until the handlers are done.
    const std::shared_ptr<LocalInterstitialAd> self = shared_from_this();
    // Both marks of being on screen are cleared before the handlers run, so a handler can show
    // another loaded interstitial at once.
    showing_ = false;
    if (network_->showing == self) network_->showing.reset();
    // The copy fixes who is called: a handler removed during the event still runs this time, and
    // one added waits for the next close.
    const auto handlers = handlers_;  // handlers may unsubscribe while the event runs
    for (const auto& [token, handler] : handlers)
        if (handler) handler(*this);
    return true;
}

LocalMobileAds::LocalMobileAds(LocalAdFill fill, AdClock clock, LocalAdTimings timings)
    : state_(std::make_shared<LocalAdNetworkState>()) {
    state_->fill = fill;
    state_->clock = std::move(clock);
    state_->timings = timings;
}

LocalMobileAds::~LocalMobileAds() {
    state_->showing.reset();  // it holds the state: no cycle outlives the network
}

void LocalMobileAds::initialize(std::function<void()> onComplete) {
    const double now = state_->clock();
    if (!state_->initDue) state_->initDue = now + state_->timings.initializeSeconds;
    // Queued even when initialisation is already done; the next update() then runs it.
    if (onComplete) state_->onInitialized.push_back(std::move(onComplete));
}

AdSize LocalMobileAds::anchoredAdaptiveBannerSize(int width) {
    if (width <= 0) return {};
    return {width, width >= 728 ? 90 : 50};
}

std::shared_ptr<BannerView> LocalMobileAds::createBanner(std::string_view unitId, AdSize size,
                                                         AdPosition position) {
    auto banner = std::make_shared<LocalBannerView>(state_, std::string(unitId), size, position);
    state_->banners.push_back(banner);
    return banner;
}

std::shared_ptr<InterstitialAd> LocalMobileAds::createInterstitial(std::string_view unitId) {
    auto ad = std::make_shared<LocalInterstitialAd>(state_, std::string(unitId));
    state_->interstitials.push_back(ad);
    return ad;
}

void LocalMobileAds::update() {
    LocalAdNetworkState& s = *state_;
    const double now = s.clock();
    const bool filled = s.fill == LocalAdFill::Filled;
    // Dropping dead entries first is what lets the loops below use lock() without a null check; no
    // callback runs in between.
    std::erase_if(s.banners, [](const auto& w) { return w.expired(); });
    std::erase_if(s.interstitials, [](const auto& w) { return w.expired(); });
    for (const auto& weak : s.banners) {
        const auto banner = weak.lock();
        if (banner->loadDue_ && isDue(*banner->loadDue_, now)) {
            banner->loadDue_.reset();
            // An offline answer also clears an earlier success, so a reload can take a loaded ad
            // back to unloaded.
            banner->loaded_ = filled;
        }
    }
    for (const auto& weak : s.interstitials) {
        const auto ad = weak.lock();
        if (ad->loadDue_ && isDue(*ad->loadDue_, now)) {
            ad->loadDue_.reset();
            ad->loaded_ = filled;
        }
    }
    if (s.initDue && !s.initialized && isDue(*s.initDue, now)) s.initialized = true;
    if (s.initialized && !s.onInitialized.empty()) {
        // The list is swapped out before the calls, so a callback that calls initialize() adds to
        // a fresh list, answered on the next update, and does not disturb this loop.
        auto callbacks = std::exchange(s.onInitialized, {});
        for (auto& callback : callbacks)
            callback();
    }
}

const LocalBannerView* LocalMobileAds::visibleBanner() const {
    // Walks from newest to oldest. The pointer returned is borrowed: it does not keep the banner
    // alive.
    for (auto it = state_->banners.rbegin(); it != state_->banners.rend(); ++it)
        if (auto banner = it->lock(); banner && banner->visible()) return banner.get();
    return nullptr;
}

LocalInterstitialAd* LocalMobileAds::showingInterstitial() const {
    return state_->showing.get();
}

bool LocalMobileAds::closeInterstitial() {
    return state_->showing && state_->showing->close();
}

bool LocalMobileAds::initialized() const {
    return state_->initialized;
}

}  // namespace bw
