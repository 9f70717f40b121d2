/*
 * Checks the component that passes game requests such as toasts, sharing or the camera to a Java
 * class, by comparing recorded bridge traffic with the expected calls. A Device puts the recording
 * bridge among the engine's services and plants a current activity; making the component then
 * triggers the class lookup and the SetContext call. Requests made afterwards show up as static
 * calls, or as overlay toasts on the desktop. Because the lookup happens at creation, changes to
 * the bridge or the class name have to come first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/java_bridge.h"
#include "scenes/ad_cards.h"
#include "share/native_features.h"
#include "share/share.h"
#include "support/game_fixture.h"

namespace bw::test {
namespace {

using Kind = RecordingJavaBridge::Kind;
constexpr const char* kNative = NativeFeatues::kDefaultClassName;

struct Device : GameFixture {
    RecordingJavaBridge java;
    JavaObject activity;

    explicit Device(bool withNativeClass = true) {
        engine.services().provide<JavaBridge>(java);
        // With false the bridge does not know the default class, so a test can register another
        // name or watch the lookup fail.
        if (withNativeClass) java.registerClass(kNative);
        java.registerClass(Share::kPlayerActivity);
        activity = java.makeObject("android.app.Activity");
        java.setStatic(Share::kPlayerActivity, Share::kCurrentActivity, activity);
    }
    // The object is active, so the component wakes inside addComponent: lookup and SetContext are
    // already recorded on return, without a frame.
    NativeFeatues& make(const std::string& name = "NativeFeatues") {
        return engine.createObject(name).addComponent<NativeFeatues>();
    }
    // The static calls on the native class, as "Method(args)".
    std::vector<std::string> nativeCalls() const {
        std::vector<std::string> out;
        for (const auto& r : java.records) {
            // Drops class lookups, other record kinds and calls on other classes, so a comparison
            // sees just what reached the default native class.
            if (r.kind != Kind::CallStatic || r.className != kNative) continue;
            std::string call = r.member + "(";
            for (std::size_t i = 0; i < r.args.size(); ++i)
                call += (i ? ", " : "") + describe(r.args[i]);
            out.push_back(call + ")");
        }
        return out;
    }
};

TEST(NativeFeatues, CreationFindsTheClassAndHandsItTheActivityOnce) {
    Device d;
    NativeFeatues& device = d.make();
    EXPECT_EQ(NativeFeatues::inst(d.engine), &device);
    EXPECT_TRUE(device.gameObject().survivesSceneLoad());
    ASSERT_TRUE(NativeFeatues::nativeJavaClass(d.engine));
    EXPECT_EQ(NativeFeatues::nativeJavaClass(d.engine)->name, kNative);
    const auto context = d.java.callsOf("SetContext");
    ASSERT_EQ(context.size(), 1u);
    EXPECT_EQ(context[0].kind, Kind::CallStatic);
    EXPECT_EQ(context[0].className, kNative);
    EXPECT_EQ(context[0].args, (JavaArgs{d.activity}));
    EXPECT_TRUE(d.capture.lines.empty());
}

TEST(NativeFeatues, EachRequestIsOneStaticCallWithItsArguments) {
    struct Case {
        std::function<void(NativeFeatues&)> request;
        std::string call;
    };
    const std::vector<Case> cases = {
        {[](NativeFeatues& n) { n.ShowShortToast("Hi"); }, "ShowToast(\"Hi\", false)"},
        {[](NativeFeatues& n) { n.ShowLongToast("Hi"); }, "ShowToast(\"Hi\", true)"},
        {[](NativeFeatues& n) { n.ShowAlertDialog(); },
         "ShowAlertDialog(\"This is alert dialog title.\", \"Sample message\", \"Dismiss\", "
         "true)"},
        {[](NativeFeatues& n) { n.Share(); },
         "Share(\"This is shared text.\", \"Example share intent\")"},
        {[](NativeFeatues& n) { n.OpenCamera(); }, "OpenCamera()"},
        {[](NativeFeatues& n) { n.SendNotification(); },
         "SendNotification(\"Notification title\", \"Notification content\")"},
    };
    // A new Device for each case keeps one request's records and surviving component out of the
    // next.
    for (const Case& c : cases) {
        Device d;
        NativeFeatues& device = d.make();
        // Removes the lookup and SetContext made at creation, so that the request's own record is
        // the only one left to count.
        d.java.records.clear();
        c.request(device);
        EXPECT_EQ(d.nativeCalls(), std::vector<std::string>{c.call});
        EXPECT_EQ(d.java.records.size(), 1u) << c.call;  // nothing looked up again
    }
}

TEST(NativeFeatues, ASecondComponentDestroysItselfWithoutSetContextAgain) {
    Device d;
    NativeFeatues& first = d.make();
    NativeFeatues& second = d.make("NativeFeatues (scene copy)");
    // The Ref turns false once its object is destroyed, which can be checked after the frame; the
    // plain reference `second` must not be used by then.
    const Ref<GameObject> secondObject(second.gameObject());
    d.frame();
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(NativeFeatues::inst(d.engine), &first);
    EXPECT_EQ(d.java.callsOf("SetContext").size(), 1u);
    EXPECT_EQ(d.nativeCalls().size(), 1u);

    // Once the first is gone, a newcomer takes over and hands over the activity again, on the
    // reference the first one made: its own class name is not looked up.
    d.engine.destroyImmediate(first.gameObject());
    GameObject& later = d.engine.createObject("later");
    // Switching the object off before the component is added delays its waking until
    // setActive(true), which leaves room to set the class name first.
    later.setActive(false);
    NativeFeatues& third = later.addComponent<NativeFeatues>();
    // This class is never registered, so a new lookup could not have found it; the name checked
    // below staying kNative shows the earlier reference was kept.
    third.nativeClassName = "com.example.Other";
    later.setActive(true);
    EXPECT_EQ(NativeFeatues::inst(d.engine), &third);
    EXPECT_EQ(NativeFeatues::nativeJavaClass(d.engine)->name, kNative);
    EXPECT_EQ(d.java.callsOf("SetContext").size(), 2u);
    third.OpenCamera();
    EXPECT_EQ(d.nativeCalls().back(), "OpenCamera()");
}

TEST(NativeFeatues, TheClassNameIsASetting) {
    Device d(false);
    d.java.registerClass("org.example.DeviceUtils");
    // Inside build the component wakes after the function has run, so the name is set in time;
    // make() would wake it with the default name.
    d.engine.build([](Engine& e) {
        e.createObject("NativeFeatues").addComponent<NativeFeatues>().nativeClassName =
            "org.example.DeviceUtils";
    });
    ASSERT_TRUE(NativeFeatues::nativeJavaClass(d.engine));
    EXPECT_EQ(NativeFeatues::nativeJavaClass(d.engine)->name, "org.example.DeviceUtils");
    const auto context = d.java.callsOf("SetContext");
    ASSERT_EQ(context.size(), 1u);
    EXPECT_EQ(context[0].className, "org.example.DeviceUtils");
}

TEST(NativeFeatues, WithoutTheNativeClassNothingIsCalled) {
    Device d(false);
    NativeFeatues& device = d.make();
    EXPECT_FALSE(NativeFeatues::nativeJavaClass(d.engine));
    // The single record is the failed lookup, so SetContext was not attempted either.
    ASSERT_EQ(d.java.records.size(), 1u);
    EXPECT_EQ(d.java.records[0].kind, Kind::FindClass);
    EXPECT_EQ(d.java.records[0].className, kNative);
    device.ShowShortToast("Hi");
    device.ShowLongToast("Hi");
    device.ShowAlertDialog();
    device.Share();
    device.OpenCamera();
    device.SendNotification();
    // Still one record after six requests: a failed lookup is not repeated by later requests.
    EXPECT_EQ(d.java.records.size(), 1u);
    EXPECT_TRUE(d.capture.lines.empty());
}

TEST(NativeFeatues, WithoutARunningActivitySetContextIsSkippedButRequestsGoOut) {
    Device d;
    // Replaces the planted activity with an empty value, and must come before make() because the
    // activity is read at creation.
    d.java.setStatic(Share::kPlayerActivity, Share::kCurrentActivity, JavaValue{});
    NativeFeatues& device = d.make();
    EXPECT_TRUE(d.java.callsOf("SetContext").empty());
    EXPECT_TRUE(d.capture.contains("no running activity"));
    device.OpenCamera();
    EXPECT_EQ(d.nativeCalls(), std::vector<std::string>{"OpenCamera()"});
}

TEST(NativeFeatues, OnTheDesktopOneLineAtCreationAndTheToastsShowOnTheOverlay) {
    Device d;
    DesktopJavaBridge desktop(d.log);
    // Providing the same service type again replaces the recording bridge, which is why its
    // records are still empty further down.
    d.engine.services().provide<JavaBridge>(desktop);
    NativeFeatues& device = d.make();
    ASSERT_EQ(d.capture.lines.size(), 1u);
    EXPECT_NE(d.capture.lines[0].text.find(kNative), std::string::npos);

    // No overlay: a toast has nowhere to show and is dropped.
    device.ShowShortToast("Nowhere");
    AdOverlay& overlay = buildAdOverlay(d.engine);
    EXPECT_FALSE(overlay.toastShowing());

    device.ShowAlertDialog();
    device.Share();
    device.OpenCamera();
    device.SendNotification();
    // Still the one line from creation: the dropped toast and the four other requests log nothing.
    EXPECT_EQ(d.capture.lines.size(), 1u);
    EXPECT_TRUE(d.java.records.empty());

    // The true argument includes inactive objects, needed because the toast is hidden at this
    // point.
    const Text* label = d.engine.find("AdOverlay/Toast/Label", true)->getComponent<Text>();
    device.ShowShortToast("Saved");
    d.frame();
    EXPECT_TRUE(overlay.toastShowing());
    EXPECT_EQ(label->text(), "Saved");
    // The extra 0.1 s is six frames at the fixed step, enough to get past the end of the toast.
    d.wait(NativeFeatues::kShortToastSeconds + 0.1f);
    EXPECT_FALSE(overlay.toastShowing());

    device.ShowLongToast("Still here");
    // Half a second beyond the short duration, so a long toast timed as a short one would already
    // be gone.
    d.wait(NativeFeatues::kShortToastSeconds + 0.5f);
    EXPECT_TRUE(overlay.toastShowing());
    EXPECT_EQ(label->text(), "Still here");
    // Together with the wait above this makes the long duration plus 0.5 s, so the toast has to
    // have ended.
    d.wait(NativeFeatues::kLongToastSeconds - NativeFeatues::kShortToastSeconds);
    EXPECT_FALSE(overlay.toastShowing());
    EXPECT_EQ(d.capture.lines.size(), 1u);
}

}  // namespace
}  // namespace bw::test
