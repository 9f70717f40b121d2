// The device's own features on Android (toasts, an alert dialog, a text share, the camera, a
// notification), each forwarded as one static call to a small native class through the Java
// bridge. The component hands that class the running activity once, when it is created, and
// survives scene loads; a duplicate destroys its own object. Where the class is not in the
// application (the desktop), every request does nothing, except that the toasts then show their
// text on the overlay's on-screen notice, so a player still sees them.
#pragma once

#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/platform/java_bridge.h"

namespace bw {

class NativeFeatues final : public Component {
    BW_COMPONENT(NativeFeatues)

    // The registered component of this engine, or null.
    static NativeFeatues* inst(Engine& engine);
    // The bridge's reference to the native class: made by the first component created and kept
    // for the engine's life; absent when the class could not be found.
    static std::optional<JavaClass> nativeJavaClass(Engine& engine);

    static constexpr const char* kDefaultClassName = "com.brindlewick.device.NativeFeatures";
    // How long the desktop form of a toast stays up, in seconds of unscaled time (the lengths
    // of Android's own short and long toasts).
    static constexpr float kShortToastSeconds = 2.0f;
    static constexpr float kLongToastSeconds = 3.5f;

    // The native class's fully qualified name, read once, by the first component's Awake.
    std::string nativeClassName = kDefaultClassName;

    void ShowShortToast(std::string mes);
    void ShowLongToast(std::string mes);
    void ShowAlertDialog();
    void Share();
    void OpenCamera();
    void SendNotification();

    void visit(FieldVisitor& v) override { v.field("nativeClassName", nativeClassName); }

  protected:
    void Awake() override;

  private:
    // One static call on the native class; false when there is none to call.
    bool callNative(const char* method, JavaArgs args);
    void showToast(std::string mes, bool longToast);
};

}  // namespace bw
