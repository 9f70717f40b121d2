/*
 * Loads and shows rewarded videos through the RewardedVideoSdk service and turns their results
 * into unlocks. A request stores its handler in _callback and shows the video if IsReady is set;
 * the SDK later calls OnRewardShowComplete(), which starts the next load, maps the completion
 * state to a RewardResult and runs the handler. For a finished video the handler writes the lock
 * to the store, then refreshes the object that displays it. listenedTo_ remembers the SDK that was
 * given this object as a listener, so that it can be told to forget it.
 */
#include "ads/show_reward_ad.h"

#include "catalogue/animals.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ad_overlay.h"
#include "localization/text_source.h"
#include "util/instances.h"

namespace bw {

ShowRewardAd* ShowRewardAd::inst(Engine& engine) {
    return registeredInstance<ShowRewardAd>(engine);
}

// The pending request, zoneIsNone_ and listenedTo_ also start fresh: a stored handler captures the
// original's this, and the SDK has not been given the copy as a listener. AdListener is a virtual
// base, so the most derived class initialises it.
ShowRewardAd::ShowRewardAd(const ShowRewardAd& other)
    : AdListener(other),
      Component(other),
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

ShowRewardAd::~ShowRewardAd() {
    // OnDestroy() sets the pointer to null, so this acts only when the component goes without it.
    if (listenedTo_) listenedTo_->forget(*this);
}

void ShowRewardAd::Awake() {
    if (claimInstance(*this))
        engine().dontDestroyOnLoad(gameObject());
    else
        engine().destroy(gameObject());
    // A duplicate still initialises and loads, for itself.
    rewardId = rewardIdAndroid;
    if (RewardedVideoSdk* s = sdk()) {
        listenedTo_ = s;
        s->initialize(rewardId, RewardTestMode, this);
    } else {
        log().error("ShowRewardAd: no rewarded-video SDK; rewarded videos stay unavailable.");
    }
    LoadAd();
}

void ShowRewardAd::OnDestroy() {
    if (listenedTo_) listenedTo_->forget(*this);
    listenedTo_ = nullptr;
}

RewardedVideoSdk* ShowRewardAd::sdk() const {
    return engine().services().get<RewardedVideoSdk>();
}

std::optional<std::string> ShowRewardAd::placement() const {
    if (ZoneID.empty()) return std::nullopt;
    return ZoneID;
}

std::optional<std::string> ShowRewardAd::loadPlacement() const {
    // Until a request has found ZoneID empty, a load passes the empty string itself; afterwards it
    // passes no placement. placement(), used for the show, gives none for an empty ZoneID from the
    // start.
    if (zoneIsNone_ && ZoneID.empty()) return std::nullopt;
    return ZoneID;
}

void ShowRewardAd::LoadAd() {
    if (RewardedVideoSdk* s = sdk()) {
        listenedTo_ = s;
        s->load(loadPlacement(), this);
    }
}

void ShowRewardAd::show() {
    // With no video ready the request ends here, and its handler stays in _callback until another
    // request replaces it.
    if (!IsReady) return;
    if (RewardedVideoSdk* s = sdk()) {
        listenedTo_ = s;
        s->show(placement(), this);
    }
}

void ShowRewardAd::request(std::function<void(RewardResult)> handler) {
    if (ZoneID.empty()) zoneIsNone_ = true;
    _callback = std::move(handler);
    show();
}

Component* ShowRewardAd::unlockableNamed(const std::string& name) const {
    // MachineUnlockable is not a Component, so the cast crosses to the other base of the same
    // object; a null pointer stays null.
    if (name == kMachineLockKey)
        return dynamic_cast<Component*>(registeredInstance<MachineUnlockable>(engine()));
    if (GameObject* button = engine().find(name, true))
        for (Component* c : button->components())
            if (dynamic_cast<Unlockable*>(c)) return c;
    return nullptr;
}

void ShowRewardAd::ShowAd(const std::string& tempObject) {
    tempUnlockObject = tempObject;
    // The name itself serves as the key until an object is found whose own lock replaces it. An
    // animal's name with no object in the scene therefore still gets 1 stored under it.
    PendingUnlock pending{
        {tempObject, tempObject == kMachineLockKey ? LockFormat::Text : LockFormat::Integer},
        {},
        true};
    if (Component* shownBy = unlockableNamed(tempObject)) {
        pending.lock = dynamic_cast<Unlockable&>(*shownBy).storedLock();
        pending.shownBy = Ref<Component>(*shownBy);
    }
    requestUnlock(std::move(pending));
}

void ShowRewardAd::requestUnlock(PendingUnlock pending) {
    if (pending.byName) {
        // Kept in a member because ADSSetParams() takes no argument; a later request by name
        // overwrites it. Other requests travel inside their handler instead.
        named_ = std::move(pending);
        request([this](RewardResult result) { AdCallbackhandler(result); });
        return;
    }
    request([this, pending = std::move(pending)](RewardResult result) {
        if (result == RewardResult::Finished) unlock(pending);
    });
}

void ShowRewardAd::AdCallbackhandler(RewardResult result) {
    switch (result) {
        case RewardResult::Skipped:
            log().info(kSkippedLine);
            break;
        case RewardResult::Finished:
            ADSSetParams();
            break;
        case RewardResult::Failed:
            break;
    }
}

void ShowRewardAd::ADSSetParams() {
    unlock(named_);
}

void ShowRewardAd::unlock(const PendingUnlock& pending) {
    const StoredLock& lock = pending.lock;
    // Without a key there is nothing to write, and the object is not refreshed either.
    if (lock.key.empty()) return;
    // The store is written before Unlocker() runs, since that reads it back. The formats have
    // opposite senses: false means not locked, 1 means unlocked.
    if (lock.format == LockFormat::Text)
        writeStoredLock(engine(), lock.key, false);
    else if (Prefs* prefs = engine().services().get<Prefs>())
        prefs->setInt(lock.key, 1);
    Component* shownBy = pending.shownBy.get();
    // Asked for by name, it may be another object of that name by now (its scene came again).
    if (!shownBy && pending.byName) shownBy = unlockableNamed(lock.key);
    if (!shownBy) {
        // Content asked for by its object is gone with its scene; the next scene reads the store.
        if (pending.byName && lock.format == LockFormat::Integer)
            log().error("ShowRewardAd: no object named \"" + lock.key +
                        "\" to show its unlock; the stored flag is set.");
        return;
    }
    // The cast to a reference would throw on anything else, but ShowAdCall() checks the type at
    // compile time and unlockableNamed() returns only Unlockables or null.
    dynamic_cast<Unlockable&>(*shownBy).Unlocker();
}

void ShowRewardAd::OnRewardLoaded(std::string_view) {
    IsReady = true;
}

void ShowRewardAd::OnRewardFailedToLoad(std::string_view, RewardedLoadError, std::string_view) {
    IsReady = false;
}

void ShowRewardAd::OnRewardShowFailure(std::string_view, RewardedShowError, std::string_view) {
    IsReady = false;
}

void ShowRewardAd::OnRewardShowComplete(std::string_view, ShowCompletionState state) {
    // Cleared before LoadAd(), because a load that reported back at once would set it again and a
    // later clear would lose that.
    IsReady = false;
    LoadAd();
    RewardResult result;
    switch (state) {
        case ShowCompletionState::Skipped:
            result = RewardResult::Skipped;
            break;
        case ShowCompletionState::Completed:
            result = RewardResult::Finished;
            break;
        case ShowCompletionState::Unknown:
            result = RewardResult::Failed;
            break;
        // A state outside the three known ones runs no handler, though the next load has already
        // been started.
        default:
            return;
    }
    // A handler may make a new request, which replaces _callback while it runs.
    if (auto callback = _callback) callback(result);
    // This depends on the result alone, so the notice also appears when the unlock found no object
    // to refresh.
    if (result == RewardResult::Finished) noticeReward();
}

void ShowRewardAd::noticeReward() {
    // The desktop's notice is the overlay's, which exists only where the local ads run.
    if (AdOverlay* overlay = engine().findObjectOfType<AdOverlay>(true))
        overlay->showToast(DLocalizationManager::Instance(engine()).GetLocalText(kRewardNoticeKey),
                           kRewardNoticeSeconds);
}

void ShowRewardAd::visit(FieldVisitor& v) {
    v.field("rewardIdAndroid", rewardIdAndroid);
    v.field("rewardIdiOS", rewardIdiOS);
    v.field("rewardId", rewardId);
    v.field("ZoneID", ZoneID);
    v.field("RewardTestMode", RewardTestMode);
    v.field("tempUnlockObject", tempUnlockObject);
    v.field("IsReady", IsReady);
}

}  // namespace bw
