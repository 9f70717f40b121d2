// Everything the game reaches the operating system through, as one bundle of references the app
// hands to the engine. The app owns the implementations; tests take makeTestPlatform().
#pragma once

#include <memory>

#include "engine/platform/data_folder.h"
#include "engine/platform/device.h"
#include "engine/platform/java_bridge.h"
#include "engine/platform/language.h"
#include "engine/platform/mobile_ads.h"
#include "engine/platform/rewarded_video.h"
#include "engine/platform/share_sheet.h"
#include "engine/platform/url_opener.h"
#include "engine/platform/web_probe.h"

namespace bw {

// Non-owning: every implementation must outlive the bundle.
struct Platform {
    DeviceLanguage& language;
    Screen& screen;
    UrlOpener& urlOpener;
    AppQuit& appQuit;
    ScreenSleep& screenSleep;
    CameraPermission& cameraPermission;
    Clipboard& clipboard;
    DataFolder& dataFolder;
    WebProbe& webProbe;
    JavaBridge& javaBridge;
    ShareSheet& shareSheet;
    RewardedVideoSdk& rewardedVideo;
    MobileAdsSdk& mobileAds;
};

// A double of each, reachable by its concrete type for scripting and checks.
struct TestPlatform {
    FakeDeviceLanguage language;
    FakeScreen screen;
    FakeUrlOpener urlOpener;
    FakeAppQuit appQuit;
    FakeScreenSleep screenSleep;
    FakeCameraPermission cameraPermission;
    FakeClipboard clipboard;
    FakeDataFolder dataFolder;  // a fresh temporary folder, removed with the platform
    FakeWebProbe webProbe;
    RecordingJavaBridge javaBridge;
    FakeShareSheet shareSheet;
    FakeRewardedVideoSdk rewardedVideo;
    FakeMobileAdsSdk mobileAds;

    Platform platform() {
        return {language,         screen,        urlOpener,  appQuit,  screenSleep,
                cameraPermission, clipboard,     dataFolder, webProbe, javaBridge,
                shareSheet,       rewardedVideo, mobileAds};
    }
};

// Heap-allocated so the references a Platform holds stay put.
std::unique_ptr<TestPlatform> makeTestPlatform();

}  // namespace bw
