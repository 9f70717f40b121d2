/*
 * Sends device requests through callNative, which relies on a class reference that Awake finds and
 * keeps in a slot belonging to the engine, not to the component. Until Awake has filled the slot,
 * or where the lookup failed, callNative returns false. The toasts use that answer to fall back on
 * the overlay, while the other requests ignore it and end quietly.
 */
#include "share/native_features.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/ad_overlay.h"
#include "share/share.h"
#include "util/instances.h"

namespace bw {

namespace {

// The class-wide reference, kept per engine so that it goes with it.
struct NativeClassSlot {
    std::optional<JavaClass> type;
};

// The slot is made on first use, so nativeJavaClass can be asked before any Awake has run and then
// returns an empty optional.
NativeClassSlot& nativeClassSlot(Engine& engine) {
    if (auto* slot = engine.services().get<NativeClassSlot>()) return *slot;
    return engine.services().emplace<NativeClassSlot>();
}

}  // namespace

NativeFeatues* NativeFeatues::inst(Engine& engine) {
    return registeredInstance<NativeFeatues>(engine);
}

std::optional<JavaClass> NativeFeatues::nativeJavaClass(Engine& engine) {
    return nativeClassSlot(engine).type;
}

void NativeFeatues::Awake() {
    // One component serves every scene; the copy a reloaded scene brings goes away untouched.
    if (!claimInstance(*this)) {
        // The return matters as much as the destroy: without it the duplicate would go on to make
        // its object persistent and call SetContext a second time.
        engine().destroy(gameObject());
        return;
    }
    engine().dontDestroyOnLoad(gameObject());

    auto* java = engine().services().get<JavaBridge>();
    if (!java) {
        log().info("NativeFeatues: there is no Java bridge; the device features do nothing.");
        return;
    }
    NativeClassSlot& slot = nativeClassSlot(engine());
    // The desktop bridge says itself, in one line, that it cannot find the class.
    if (!slot.type) slot.type = java->findClass(nativeClassName);
    if (!slot.type) return;

    std::optional<JavaClass> player = java->findClass(bw::Share::kPlayerActivity);
    JavaValue activity =
        player ? java->getStatic(*player, bw::Share::kCurrentActivity) : JavaValue{};
    // An empty value covers both a player class that was not found and an activity field that gave
    // no object. The class reference stays in the slot, so later requests are still sent although
    // SetContext was not.
    if (!std::holds_alternative<JavaObject>(activity)) {
        log().info(std::string("NativeFeatues: there is no running activity to hand to ") +
                   slot.type->name + "; SetContext is not called.");
        return;
    }
    java->callStatic(*slot.type, "SetContext", {activity});
}

// True means that the call was handed to the bridge. Its result is dropped, so a failure on the
// Java side is not seen here.
bool NativeFeatues::callNative(const char* method, JavaArgs args) {
    const std::optional<JavaClass>& type = nativeClassSlot(engine()).type;
    auto* java = engine().services().get<JavaBridge>();
    if (!type || !java) return false;
    java->callStatic(*type, method, args);
    return true;
}

void NativeFeatues::showToast(std::string mes, bool longToast) {
    // The text is copied into the argument list, which leaves mes intact for the overlay when the
    // call cannot be made.
    if (callNative("ShowToast", {mes, longToast})) return;
    // The desktop form: the overlay's notice, which exists only where the local ads run.
    if (AdOverlay* overlay = engine().findObjectOfType<AdOverlay>(true))
        overlay->showToast(std::move(mes), longToast ? kLongToastSeconds : kShortToastSeconds);
}

void NativeFeatues::ShowShortToast(std::string mes) {
    showToast(std::move(mes), false);
}

void NativeFeatues::ShowLongToast(std::string mes) {
    showToast(std::move(mes), true);
}

void NativeFeatues::ShowAlertDialog() {
    callNative("ShowAlertDialog", {std::string("This is alert dialog title."),
                                   std::string("Sample message"), std::string("Dismiss"), true});
}

void NativeFeatues::Share() {
    callNative("Share", {std::string("This is shared text."), std::string("Example share intent")});
}

void NativeFeatues::OpenCamera() {
    callNative("OpenCamera", {});
}

void NativeFeatues::SendNotification() {
    callNative("SendNotification",
               {std::string("Notification title"), std::string("Notification content")});
}

}  // namespace bw
