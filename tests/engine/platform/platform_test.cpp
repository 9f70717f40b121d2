/*
 * Checks that the platform bundle handed to the game leads to the same objects a test inspects,
 * and that two desktop pieces answer as promised. The first test acts through platform and reads
 * the result from test, one service after another. The second covers the quit flag and the camera
 * permission, which is refused.
 */
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(TestPlatform, BundleReachesTheDoubles) {
    auto test = makeTestPlatform();
    Platform platform = test->platform();

    test->language.set(SystemLanguage::Russian);
    EXPECT_EQ(platform.language.systemLanguage(), SystemLanguage::Russian);
    platform.urlOpener.open("https://example.org");
    EXPECT_EQ(test->urlOpener.opened.size(), 1u);
    platform.appQuit.quit();
    EXPECT_EQ(test->appQuit.calls, 1);
    platform.screenSleep.setSleepTimeout(ScreenSleep::kNeverSleep);
    EXPECT_EQ(test->screenSleep.sleepTimeout(), ScreenSleep::kNeverSleep);
    platform.clipboard.setText("I milked a cow");
    EXPECT_EQ(test->clipboard.text(), "I milked a cow");
    platform.shareSheet.share({"My score: 3", std::filesystem::path("/tmp/img_1.png")});
    ASSERT_EQ(test->shareSheet.shared.size(), 1u);
    EXPECT_EQ(test->shareSheet.shared[0].file, std::filesystem::path("/tmp/img_1.png"));

    // Starts as true so that the false below proves the callback ran. The fake holds the request
    // until answer() is called, which returns how many requests it answered.
    bool granted = true;
    platform.cameraPermission.request([&](bool answer) { granted = answer; });
    EXPECT_EQ(test->cameraPermission.answer(false), 1);
    EXPECT_FALSE(granted);

    auto folder = platform.dataFolder.persistentDataPath();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Destroying the test platform removes its data folder. The bundle refers to objects owned
    // there, so it must not be used after this point.
    test.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(DeviceDesktop, QuitFlagAndCameraAnswer) {
    QuitFlag quit;
    EXPECT_FALSE(quit.requested());
    quit.quit();
    EXPECT_TRUE(quit.requested());

    DesktopCameraPermission camera;
    int answers = 0;
    camera.request([&](bool granted) {
        ++answers;
        EXPECT_FALSE(granted);
    });
    // A null callback is accepted and simply gets no answer. The count of 1 also shows that the
    // first request was answered without any later call.
    camera.request(nullptr);
    EXPECT_EQ(answers, 1);
}

}  // namespace
}  // namespace bw
