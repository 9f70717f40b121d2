/*
 * Checks the sliding flavour panel and the rising share popup by calling the tweens component and
 * stepping time by hand. Each test builds its own small screen, starts a move, then reads
 * position, alpha, active state and sound at moments before and after the quarter second by which
 * a move must be over. Toggling hands the open state back through a reference, and the return
 * value tells whether the toggle was accepted.
 */
#include <gtest/gtest.h>

#include "audio/sound_controller.h"
#include "engine/ui/text.h"
#include "presentation/main_scene_tweens.h"
#include "support/game_fixture.h"

namespace bw::test {
namespace {

// Members are built in declaration order, and later ones use earlier ones: the root needs the
// base's engine, the boxes need the root, and the labels need their boxes.
struct Panels : GameFixture {
    SoundController* sound = nullptr;
    GameObject& root = canvas();
    GameObject& panel = box("flavours", root, {0, 0}, {300, 600});
    Image& panelImage = panel.addComponent<Image>();
    GameObject& row = box("row", panel, {0, 0}, {100, 100});
    Text& rowLabel = row.addComponent<Text>("Malin");
    GameObject& share = box("sharePopup", root, {0, 100}, {600, 600});
    Image& shareImage = share.addComponent<Image>();
    Text& shareLabel = box("score", share, {}, {100, 40}).addComponent<Text>("7");
    MainSceneTweens& tweens = engine.createObject("tweens").addComponent<MainSceneTweens>();

    Panels() {
        GameObject& s = engine.createObject("SoundController");
        // Kept inactive while the component is added, so the clip names are in place before it
        // becomes active.
        s.setActive(false);
        sound = &s.addComponent<SoundController>();
        sound->clip = {"popOn", "popOff"};
        s.setActive(true);
        row.setActive(false);  // hidden content still fades with the panel
        panel.setActive(false);
        share.setActive(false);
        tweens.milkTypePopup = panel;
        tweens.sharePopup = share;
        // Runs after both panels are assigned and hidden, so each test begins from the closed
        // state.
        frame();
    }
};

TEST(MainSceneTweens, OpeningSlidesTheHiddenPanelInAndFadesItsContent) {
    Panels p;
    const Vec3 closed = p.panel.localPosition();
    bool state = false;
    EXPECT_TRUE(p.tweens.TriggerMilkTypePopup(state));
    EXPECT_TRUE(state);
    EXPECT_TRUE(p.panel.activeSelf());
    EXPECT_TRUE(p.sound->IsPlaying("popOn"));
    // Read before any time passes: the panel is already active but fully transparent, so it does
    // not flash up at its starting place.
    EXPECT_EQ(p.panelImage.alpha(), 0.0f);
    p.wait(0.1f);
    EXPECT_GT(p.panelImage.alpha(), 0.0f);
    EXPECT_LT(p.panelImage.alpha(), 1.0f);
    p.wait(0.15f);
    EXPECT_NEAR(p.panel.localPosition().x, closed.x + 100, 1e-3);
    EXPECT_EQ(p.panelImage.alpha(), 1.0f);
    EXPECT_EQ(p.rowLabel.alpha(), 1.0f);
}

TEST(MainSceneTweens, AToggleWhileMovingIsRefused) {
    Panels p;
    bool state = false;
    ASSERT_TRUE(p.tweens.TriggerMilkTypePopup(state));
    p.wait(0.1f);
    // Deliberately wrong: the refused call must write the true state back, so a caller whose copy
    // has drifted is corrected.
    state = false;
    EXPECT_FALSE(p.tweens.TriggerMilkTypePopup(state));
    EXPECT_TRUE(state);
    p.wait(0.2f);
    EXPECT_TRUE(p.panel.activeSelf());
    EXPECT_EQ(p.panelImage.alpha(), 1.0f);
}

TEST(MainSceneTweens, ClosingHidesThePanelOnlyWhenTheMoveEnds) {
    Panels p;
    const Vec3 closed = p.panel.localPosition();
    bool state = false;
    p.tweens.TriggerMilkTypePopup(state);
    p.wait(0.25f);
    EXPECT_TRUE(p.tweens.TriggerMilkTypePopup(state));
    EXPECT_FALSE(state);
    EXPECT_TRUE(p.sound->IsPlaying("popOff"));
    EXPECT_EQ(p.panelImage.alpha(), 1.0f);
    p.wait(0.1f);
    // At 0.1 seconds the panel has to remain active, or the closing move would not be seen. It is
    // switched off by 0.25 seconds.
    EXPECT_TRUE(p.panel.activeSelf());
    p.wait(0.15f);
    EXPECT_FALSE(p.panel.activeSelf());
    EXPECT_NEAR(p.panel.localPosition().x, closed.x, 1e-3);
    EXPECT_EQ(p.panelImage.alpha(), 0.0f);
}

TEST(MainSceneTweens, OpenCloseOpenEndsFullyOpaque) {
    Panels p;
    bool state = false;
    // Open, close, open. The close leaves the alphas at 0, so a fade-in that took the current
    // alpha as its target would end invisible.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(p.tweens.TriggerMilkTypePopup(state)) << i;
        p.wait(0.25f);
    }
    EXPECT_TRUE(state);
    EXPECT_TRUE(p.panel.activeSelf());
    EXPECT_EQ(p.panelImage.alpha(), 1.0f);
    EXPECT_EQ(p.rowLabel.alpha(), 1.0f);
}

TEST(MainSceneTweens, SharePopupRisesIntoPlaceThenReportsDone) {
    Panels p;
    const Vec3 rest = p.share.localPosition();
    EXPECT_FALSE(p.tweens.isSharePopupDone());
    p.tweens.ShowSharePopup();
    EXPECT_TRUE(p.share.activeSelf());
    EXPECT_FALSE(p.tweens.isSharePopupDone());
    // Starts 20 units below its resting place and rises to it.
    EXPECT_NEAR(p.share.localPosition().y, rest.y - 20, 1e-3);
    EXPECT_EQ(p.shareLabel.alpha(), 0.0f);
    p.wait(0.1f);
    EXPECT_FALSE(p.tweens.isSharePopupDone());
    p.wait(0.15f);
    EXPECT_TRUE(p.tweens.isSharePopupDone());
    EXPECT_NEAR(p.share.localPosition().y, rest.y, 1e-3);
    EXPECT_EQ(p.shareImage.alpha(), 1.0f);
    EXPECT_EQ(p.shareLabel.alpha(), 1.0f);

    // Shown again mid-way: it still comes to rest in the same place.
    p.tweens.ShowSharePopup();
    EXPECT_FALSE(p.tweens.isSharePopupDone());
    p.wait(0.1f);
    // Restarting mid-move must not take the current place as the resting one. With a rest of 100
    // and a start of 80, a restart at 90 would otherwise settle at 90.
    p.tweens.ShowSharePopup();
    p.wait(0.25f);
    EXPECT_TRUE(p.tweens.isSharePopupDone());
    EXPECT_NEAR(p.share.localPosition().y, rest.y, 1e-3);
}

TEST(MainSceneTweens, InstanceIsFoundAndCached) {
    GameFixture empty;
    EXPECT_EQ(MainSceneTweens::Instance(empty.engine), nullptr);
    Panels p;
    EXPECT_EQ(MainSceneTweens::Instance(p.engine), &p.tweens);
    p.engine.destroy(p.tweens.gameObject());
    // The frame lets the destruction take effect. p.tweens must not be used after it, and a cached
    // pointer to it must no longer be returned.
    p.frame();
    EXPECT_EQ(MainSceneTweens::Instance(p.engine), nullptr);
    auto& again = p.engine.createObject("tweens2").addComponent<MainSceneTweens>();
    EXPECT_EQ(MainSceneTweens::Instance(p.engine), &again);
}

TEST(MainSceneTweens, MissingPanelsAreReportedNotFatal) {
    GameFixture f;
    auto& t = f.engine.createObject("tweens").addComponent<MainSceneTweens>();
    bool state = false;
    EXPECT_FALSE(t.TriggerMilkTypePopup(state));
    t.ShowSharePopup();
    // Done is reported even though nothing could be shown, so code that waits for the popup does
    // not wait for good.
    EXPECT_TRUE(t.isSharePopupDone());
    EXPECT_TRUE(f.capture.contains("no flavour panel"));
    EXPECT_TRUE(f.capture.contains("no share popup"));
}

}  // namespace
}  // namespace bw::test
