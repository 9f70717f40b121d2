/*
 * Checks that quit() leaves the flag raised, and that a desktop camera request is answered once,
 * with a refusal, and accepts a null callback.
 */
#include "engine/platform/device.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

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
    camera.request(nullptr);
    EXPECT_EQ(answers, 1);
}

}  // namespace
}  // namespace bw
