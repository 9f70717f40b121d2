/*
 * Covers two bridges to Java that need no Java at all. The desktop one logs a line for each
 * operation and gives back nothing. The recording one acts out a small Java world: a test
 * registers classes, sets static values and results, runs the calls, and then reads the records to
 * see what was called, on which object and with which arguments. An empty value, std::monostate,
 * stands for void in both.
 */
#include "engine/platform/java_bridge.h"

#include <gtest/gtest.h>

#include <string>

namespace bw {
namespace {

TEST(DesktopJavaBridge, EachOperationLogsOneLineAndGivesNothing) {
    LogCapture capture;
    Log log(capture.sink());
    DesktopJavaBridge bridge(log);

    EXPECT_EQ(bridge.findClass("android.content.Intent"), std::nullopt);
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].level, LogLevel::Info);
    EXPECT_EQ(capture.lines[0].text,
              "The Java class android.content.Intent needs Android; ignored.");

    // Made by hand, since the desktop bridge finds no class to hand out.
    JavaClass made{7, "com.example.NativeTools"};
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        bridge.callStatic(made, "ShowToast", {std::string("Hi"), false})));
    EXPECT_EQ(capture.lines.size(), 2u);
    // Strings are logged in quotes and booleans without them.
    EXPECT_TRUE(capture.contains("com.example.NativeTools.ShowToast(\"Hi\", false)"));
    EXPECT_EQ(bridge.newObject(made, {}), std::nullopt);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(bridge.getStatic(made, "ACTION_SEND")));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        bridge.call(JavaObject{1, "java.io.File"}, "exists", {})));
    // Five operations have run: finding a class, a static call, a new object, a static read and a
    // call on an object.
    EXPECT_EQ(capture.lines.size(), 5u);
    EXPECT_EQ(capture.count(LogLevel::Info), 5);
}

TEST(RecordingJavaBridge, UnregisteredClassIsNotFound) {
    RecordingJavaBridge bridge;
    EXPECT_EQ(bridge.findClass("com.example.Missing"), std::nullopt);
    ASSERT_EQ(bridge.records.size(), 1u);
    // A lookup that fails is recorded as well.
    EXPECT_EQ(bridge.records[0].kind, RecordingJavaBridge::Kind::FindClass);
    EXPECT_EQ(bridge.records[0].className, "com.example.Missing");
    // A made-up reference makes no object either.
    EXPECT_EQ(bridge.newObject(JavaClass{99, "com.example.Missing"}, {}), std::nullopt);
}

TEST(RecordingJavaBridge, ReplaysAnIntentShareAsATestWouldCheckIt) {
    RecordingJavaBridge bridge;
    // Only registered classes can be found later, so this comes before the findClass() calls.
    bridge.registerClass("android.content.Intent");
    bridge.registerClass("java.io.File");
    bridge.registerClass("com.example.PlayerActivity");
    bridge.setStatic("android.content.Intent", "ACTION_SEND", "android.intent.action.SEND");
    // Made directly, without registering its class; its id is compared with the recorded receiver
    // below.
    const JavaObject activity = bridge.makeObject("android.app.Activity");
    bridge.setStatic("com.example.PlayerActivity", "currentActivity", activity);
    // exists() answers from the path the File was made with.
    bridge.onCall("java.io.File", "exists", [&](const JavaObject* self, const JavaArgs&) {
        // Both pointers are checked, so a call without an object, or on one without recorded
        // arguments, answers false.
        const JavaArgs* made = self ? bridge.constructorArgs(*self) : nullptr;
        return JavaValue(made && *made == JavaArgs{std::string("/sdcard/moo.wav")});
    });

    auto intentClass = bridge.findClass("android.content.Intent");
    ASSERT_TRUE(intentClass);
    auto intent = bridge.newObject(*intentClass, {});
    ASSERT_TRUE(intent);
    JavaValue action = bridge.getStatic(*intentClass, "ACTION_SEND");
    // Passes on the value just read, so the record below must hold the text set for ACTION_SEND.
    bridge.call(*intent, "setAction", {action});
    auto fileClass = bridge.findClass("java.io.File");
    auto present = bridge.newObject(*fileClass, {std::string("/sdcard/moo.wav")});
    auto absent = bridge.newObject(*fileClass, {std::string("/sdcard/none.wav")});
    // The two files differ only in the path they were made with: the first matches the handler's
    // path, the second does not.
    EXPECT_EQ(bridge.call(*present, "exists", {}), JavaValue(true));
    EXPECT_EQ(bridge.call(*absent, "exists", {}), JavaValue(false));
    auto player = bridge.findClass("com.example.PlayerActivity");
    JavaValue host = bridge.getStatic(*player, "currentActivity");
    // Checked first because std::get throws if the value holds another type.
    ASSERT_TRUE(std::holds_alternative<JavaObject>(host));
    bridge.call(std::get<JavaObject>(host), "startActivity", {*intent});

    auto setAction = bridge.callsOf("setAction");
    ASSERT_EQ(setAction.size(), 1u);
    // The id shows which object received the call, which the method name alone cannot.
    EXPECT_EQ(setAction[0].objectId, intent->id);
    EXPECT_EQ(setAction[0].args, JavaArgs{std::string("android.intent.action.SEND")});
    auto start = bridge.callsOf("startActivity");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].objectId, activity.id);
    // Objects travel as arguments too, and compare equal to the reference passed in.
    EXPECT_EQ(start[0].args, JavaArgs{*intent});
    EXPECT_EQ(describe(start[0].args[0]), "android.content.Intent#" + std::to_string(intent->id));
    // Unset methods are void.
    EXPECT_EQ(bridge.call(*intent, "setType", {std::string("text/plain")}), JavaValue{});
}

TEST(RecordingJavaBridge, StaticCallsGetTheirResultsAndArgumentsInOrder) {
    RecordingJavaBridge bridge;
    bridge.registerClass("com.example.NativeTools");
    // The type is spelled out because two variants are equal only if they hold the same type as
    // well as the same value.
    bridge.setResult("com.example.NativeTools", "Version", std::int32_t{3});
    auto tools = bridge.findClass("com.example.NativeTools");
    ASSERT_TRUE(tools);
    EXPECT_EQ(bridge.callStatic(*tools, "Version", {}), JavaValue(std::int32_t{3}));
    // No result was set for this method, but its arguments are recorded all the same.
    bridge.callStatic(*tools, "ShowToast", {std::string("Hi"), true});
    auto toasts = bridge.callsOf("ShowToast");
    ASSERT_EQ(toasts.size(), 1u);
    // Tells a static call from one made on an object.
    EXPECT_EQ(toasts[0].kind, RecordingJavaBridge::Kind::CallStatic);
    EXPECT_EQ(toasts[0].args, (JavaArgs{std::string("Hi"), true}));
}

}  // namespace
}  // namespace bw
