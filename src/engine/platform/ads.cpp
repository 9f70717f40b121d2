/*
 * Plays the part of a rewarded video SDK and of an interstitial ad, so that a test decides when
 * and how each request is answered. The request methods only append to initializations, loads or
 * shows; nothing calls a listener until the test calls one of the answering methods. Those take
 * the oldest unanswered entry of their own list, pass the outcome to its listener and return false
 * when no request is open. The interstitial double works on its own, with a loaded flag, two
 * counters and a list of closed handlers.
 */
#include <algorithm>

#include "engine/platform/mobile_ads.h"
#include "engine/platform/rewarded_video.h"

namespace bw {

namespace {

// The oldest open request with a listener still to call; null when there is none.
template <typename Request>
Request* oldestOpen(std::vector<Request>& requests) {
    // Entries stay in the vector after their answer, so the scan goes by the flag: with the first
    // of three loads answered, the next answer goes to the second. The pointer is good only until
    // the vector grows.
    for (Request& r : requests)
        if (!r.answered) return &r;
    return nullptr;
}

// Counts forgotten requests too, since forgetting clears the listener and leaves answered alone.
template <typename Request>
int countOpen(const std::vector<Request>& requests) {
    return static_cast<int>(
        std::count_if(requests.begin(), requests.end(), [](const auto& r) { return !r.answered; }));
}

}  // namespace

const char* toString(ShowCompletionState state) {
    switch (state) {
        case ShowCompletionState::Skipped:
            return "skipped";
        case ShowCompletionState::Completed:
            return "completed";
        case ShowCompletionState::Unknown:
            return "unknown";
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new state is left out of the switch.
    return "?";
}

// Each answer marks its request before calling out: a callback may ask for the next load,
// which grows the vectors, so nothing is held across the call but copies.

namespace {

// Matches by address and clears the listener of every request it made. The request itself stays
// open: a later answer still uses it up and returns true, but calls nobody.
template <typename Request>
void forgetIn(std::vector<Request>& requests, const AdListener& listener) {
    for (auto& r : requests)
        if (r.identity == &listener) r.listener = nullptr;
}

}  // namespace

void FakeRewardedVideoSdk::initialize(std::string_view gameId, bool testMode,
                                      RewardedInitializationListener* listener) {
    // The listener goes in twice: the first pointer is the one to call and may be cleared, the
    // last is the identity, which is only compared.
    initializations.push_back({std::string(gameId), testMode, listener, false, listener});
}

void FakeRewardedVideoSdk::load(std::optional<std::string> placementId,
                                RewardedLoadListener* listener) {
    loads.push_back({std::move(placementId), listener, false, listener});
}

void FakeRewardedVideoSdk::show(std::optional<std::string> placementId,
                                RewardedShowListener* listener) {
    shows.push_back({std::move(placementId), listener, false, listener});
}

// Compares the identities taken at request time, so listeners that went away after their
// answers are never touched.
void FakeRewardedVideoSdk::forget(const AdListener& listener) {
    forgetIn(initializations, listener);
    forgetIn(loads, listener);
    forgetIn(shows, listener);
}

bool FakeRewardedVideoSdk::completeInitialization() {
    Initialization* open = oldestOpen(initializations);
    if (!open) return false;
    open->answered = true;
    if (auto* listener = open->listener) listener->OnInitializationComplete();
    return true;
}

bool FakeRewardedVideoSdk::failInitialization(RewardedInitError error, std::string message) {
    Initialization* open = oldestOpen(initializations);
    if (!open) return false;
    open->answered = true;
    if (auto* listener = open->listener) listener->OnInitializationFailed(error, message);
    return true;
}

bool FakeRewardedVideoSdk::loadSucceeds() {
    LoadRequest* open = oldestOpen(loads);
    if (!open) return false;
    open->answered = true;
    // Copied before the call, because the request it comes from may move if the listener asks for
    // another load.
    const std::string placement = placementOf(open->placementId);
    if (auto* listener = open->listener) listener->OnRewardLoaded(placement);
    return true;
}

bool FakeRewardedVideoSdk::loadFails(RewardedLoadError error, std::string message) {
    LoadRequest* open = oldestOpen(loads);
    if (!open) return false;
    open->answered = true;
    const std::string placement = placementOf(open->placementId);
    if (auto* listener = open->listener) listener->OnRewardFailedToLoad(placement, error, message);
    return true;
}

// Leaves the request open, so start and click reports keep going to the same show until
// finishShow() or failShow() answers it.
bool FakeRewardedVideoSdk::startShow() {
    ShowRequest* open = oldestOpen(shows);
    if (!open) return false;
    const std::string placement = placementOf(open->placementId);
    if (auto* listener = open->listener) listener->OnRewardShowStart(placement);
    return true;
}

bool FakeRewardedVideoSdk::clickShow() {
    ShowRequest* open = oldestOpen(shows);
    if (!open) return false;
    const std::string placement = placementOf(open->placementId);
    if (auto* listener = open->listener) listener->OnRewardShowClick(placement);
    return true;
}

bool FakeRewardedVideoSdk::finishShow(ShowCompletionState state) {
    ShowRequest* open = oldestOpen(shows);
    if (!open) return false;
    open->answered = true;
    const std::string placement = placementOf(open->placementId);
    if (auto* listener = open->listener) listener->OnRewardShowComplete(placement, state);
    return true;
}

bool FakeRewardedVideoSdk::failShow(RewardedShowError error, std::string message) {
    ShowRequest* open = oldestOpen(shows);
    if (!open) return false;
    open->answered = true;
    const std::string placement = placementOf(open->placementId);
    if (auto* listener = open->listener) listener->OnRewardShowFailure(placement, error, message);
    return true;
}

int FakeRewardedVideoSdk::openLoads() const {
    return countOpen(loads);
}
int FakeRewardedVideoSdk::openShows() const {
    return countOpen(shows);
}

// --- interstitial double -----------------------------------------------------------------

void FakeInterstitialAd::show() {
    // Counts attempts, loaded or not: two calls after one load leave showCalls up by 2 and shown
    // up by 1.
    ++showCalls;
    if (!loaded) return;
    loaded = false;  // an interstitial is shown once
    ++shown;
}

int FakeInterstitialAd::subscribeClosed(ClosedHandler handler) {
    // The entry is stored under the token that is returned; the increment comes after, so no two
    // subscriptions share one.
    handlers_.emplace_back(nextToken_, std::move(handler));
    return nextToken_++;
}

void FakeInterstitialAd::unsubscribeClosed(int token) {
    // An unknown or already removed token matches nothing and is harmless.
    std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
}

void FakeInterstitialAd::close() {
    // Handlers may unsubscribe themselves while the event runs.
    auto handlers = handlers_;
    // Runs over the copy: a handler removed during the event is still called this time, and one
    // added waits for the next close(). Empty handlers are skipped.
    for (auto& [token, handler] : handlers)
        if (handler) handler(*this);
}

}  // namespace bw
