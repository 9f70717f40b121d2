// The bucket is the game's progress bar: on every screen shape, with the test banner up, its
// whole milk image lies above the banner, and the world's height 0 (where a splash's fall ends)
// lies on the bucket's floor, so the splash of a stroke drops into the pail.
#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "engine/ui/ui_system.h"
#include "game/manager.h"

namespace bw::app::test {
namespace {

struct Shape {
    int w, h;
};

TEST(BucketView, TheMilkStaysOverTheBannerAndSplashesFallIntoThePail) {
    for (const Shape s :
         {Shape{540, 960}, {390, 844}, {412, 915}, {360, 800}, {768, 1024}, {1366, 768}}) {
        const std::string where = std::to_string(s.w) + "x" + std::to_string(s.h);
        AppOptions o;
        o.scene = 3;
        o.mode = StartMode::Free;
        o.animal = 2;  // the goat
        o.width = s.w;
        o.height = s.h;
        HeadlessApp game(registerGameScenes, o);
        ASSERT_TRUE(game.ok()) << where;
        const ScriptResult r = game.run(
            "waituntil AdOverlay/Banner.activeSelf == true 3\n"
            "down Canvas/gameMenu/layer_2/teat_1\n"
            "move 0 -40 0.1\n");
        ASSERT_EQ(r.code, kExitOk) << where << r.out << r.err;
        Engine& e = game.app().engine();
        UiSystem& ui = *e.services().get<UiSystem>();
        ui.updateLayout();
        const Rect banner = screenBoundsOf(*e.find("AdOverlay/Banner", true)->rectTransform());
        Manager& m = *Manager::instance(e);
        const Rect milk = screenBoundsOf(*m.bucketFull->rectTransform());
        EXPECT_GE(milk.y, banner.y + banner.h) << where << ": the milk's foot under the banner";
        EXPECT_LE(milk.y + milk.h, static_cast<float>(s.h)) << where;

        // The world's height 0 lies on the pail's floor, in its lower fifth.
        const float floor = ui.worldToScreen({0, 0}).y;
        EXPECT_GT(floor, milk.y) << where;
        EXPECT_LT(floor, milk.y + milk.h * 0.2f) << where;

        // The stroke's splash falls until it is hidden: then it lies inside the pail.
        ASSERT_EQ(m.milks.size(), 1u) << where;
        GameObject& splash = *m.milks.front();
        Vec2 last = ui.worldToScreen(splash.position().xy());
        for (int i = 0; i < 60 && splash.activeSelf(); ++i) {
            last = ui.worldToScreen(splash.position().xy());
            ASSERT_EQ(game.run("frames 1\n").code, kExitOk);
        }
        EXPECT_FALSE(splash.activeSelf()) << where;
        EXPECT_GT(last.y, floor) << where;
        EXPECT_LT(last.y, milk.y + milk.h) << where;
        EXPECT_GT(last.x, milk.x) << where;
        EXPECT_LT(last.x, milk.x + milk.w) << where;
    }
}

}  // namespace
}  // namespace bw::app::test
