/*
 * Exercises the choice of a milk flavour: the selected type, the bucket and splash pictures, the
 * selection marks and locks, and the question that guards a bucket already half full. Tests build
 * the whole scene and run one frame before acting, because the starting selection is made by then.
 * A choice enters either through SetActualType or through a flavour's own button, which puts the
 * lock in between. When a question opens, its two buttons decide whether the pending action goes
 * ahead.
 */
#include <gtest/gtest.h>

#include "support/game_scene_parts.h"

namespace bw::test {
namespace {

TEST(Flavours, StartSelectsTheSceneFlavourAndShowsLocks) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
    EXPECT_EQ(p.flavours->thisType, milkType::standart);
    EXPECT_TRUE(p.plain->selectedObject->activeSelf());
    EXPECT_FALSE(p.raspberry->selectedObject->activeSelf());
    EXPECT_FALSE(p.plain->lockObject->activeSelf());
    EXPECT_TRUE(p.raspberry->lockObject->activeSelf());
    EXPECT_EQ(p.bucketPicture->picture(), "bucket/plain.svg");
    EXPECT_EQ(p.flavours->getSplash(), "splash/plain1.svg");
    EXPECT_FALSE(p.flavours->needScaleSplash());
}

TEST(Flavours, BelowHalfSwitchesAtOnceAndKeepsTheFill) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
    // 0.48 lies just under the limit of 0.5, so the switch needs no question and the milk stays in
    // the bucket.
    p.bucketFill->setFillAmount(0.48f);
    // Raspberry is still locked here, yet the switch succeeds: the lock is enforced by the
    // flavour's button, not by SetActualType.
    p.flavours->SetActualType(milkType::malin);
    EXPECT_EQ(p.flavours->thisType, milkType::malin);
    EXPECT_EQ(p.bucketPicture->picture(), "bucket/raspberry.svg");
    EXPECT_TRUE(p.raspberry->selectedObject->activeSelf());
    EXPECT_FALSE(p.plain->selectedObject->activeSelf());
    EXPECT_FLOAT_EQ(p.bucketFill->fillAmount(), 0.48f);
    EXPECT_TRUE(p.flavours->needScaleSplash());
    // Raspberry has two splash pictures and either may come back, so the test accepts both instead
    // of relying on one draw.
    const std::string splash = p.flavours->getSplash();
    EXPECT_TRUE(splash == "splash/r1.svg" || splash == "splash/r2.svg") << splash;
    EXPECT_FALSE(p.questionBody->activeSelf());
}

TEST(Flavours, AtHalfAsksFirstAndNoKeepsEverything) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
    // Lowered by hand so that the question must raise it, and the No button must lower it again.
    p.manager->mainScreen = false;
    // The limit is inclusive: exactly 0.5 already asks.
    p.bucketFill->setFillAmount(0.5f);
    p.flavours->SetActualType(milkType::malin);
    EXPECT_EQ(p.flavours->thisType, milkType::standart);
    EXPECT_TRUE(p.questionBody->activeSelf());
    EXPECT_TRUE(p.manager->mainScreen);
    EXPECT_EQ(p.questionText->text(), "Replace the bucket?");

    p.questionNo->onClick().invoke();
    EXPECT_FALSE(p.questionBody->activeSelf());
    EXPECT_FALSE(p.manager->mainScreen);
    EXPECT_EQ(p.flavours->thisType, milkType::standart);
    EXPECT_EQ(p.bucketPicture->picture(), "bucket/plain.svg");
    EXPECT_FLOAT_EQ(p.bucketFill->fillAmount(), 0.5f);
}

TEST(Flavours, AtHalfYesEmptiesTheBucketAndSwitches) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
    p.bucketFill->setFillAmount(0.7f);
    p.flavours->SetActualType(milkType::malin);
    // Yes both empties the bucket and carries out the choice that was held back; SetActualType is
    // not called a second time.
    p.questionDo->onClick().invoke();
    EXPECT_FLOAT_EQ(p.bucketFill->fillAmount(), 0);
    EXPECT_EQ(p.flavours->thisType, milkType::malin);
    EXPECT_EQ(p.bucketPicture->picture(), "bucket/raspberry.svg");
    EXPECT_TRUE(p.raspberry->selectedObject->activeSelf());
    EXPECT_FALSE(p.manager->mainScreen);
    EXPECT_FALSE(p.questionBody->activeSelf());
}

TEST(Flavours, SameFlavourOverAFullBucketAsksNothing) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
    p.bucketFill->setFillAmount(0.9f);
    // The mark is removed by hand, so its return proves that choosing the current flavour still
    // refreshes the selection, even at a fill of 0.9 that would otherwise ask.
    p.plain->selectedObject->setActive(false);
    p.flavours->SetActualType(milkType::standart);
    EXPECT_FALSE(p.questionBody->activeSelf());
    EXPECT_TRUE(p.plain->selectedObject->activeSelf());
}

TEST(Flavours, LockedFlavourOffersAVideoAndFinishedVideoUnlocksWithoutChoosing) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
    // The video has to be loaded before the offer is accepted, otherwise there is no show to
    // finish.
    ASSERT_TRUE(f.rewarded.loadSucceeds());
    p.raspberry->getComponent<Button>()->onClick().invoke();
    EXPECT_TRUE(p.questionBody->activeSelf());
    EXPECT_EQ(p.questionText->text(), "Open new element for viewing ads?");
    EXPECT_EQ(p.flavours->thisType, milkType::standart);

    p.questionDo->onClick().invoke();
    ASSERT_EQ(f.rewarded.openShows(), 1);
    ASSERT_TRUE(f.rewarded.finishShow(ShowCompletionState::Completed));
    EXPECT_FALSE(p.raspberry->isLock());
    EXPECT_FALSE(p.raspberry->lockObject->activeSelf());
    // The stored string holds the lock state, so "False" means unlocked.
    EXPECT_EQ(f.prefs.getString("flavour_raspberry"), "False");
    EXPECT_EQ(p.flavours->thisType, milkType::standart);

    // The same button now chooses instead of offering a video, and since the bucket is empty no
    // question comes between.
    p.raspberry->getComponent<Button>()->onClick().invoke();
    EXPECT_EQ(p.flavours->thisType, milkType::malin);
}

TEST(Flavours, PanelButtonClosesAnOpenPickerAndShowsThePanelPicture) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
    MainSceneTweens* sceneTweens = MainSceneTweens::Instance(f.engine);
    ASSERT_NE(sceneTweens, nullptr);
    GameObject& panel = f.box("milkPanel", *p.gameMenu, {}, {100, 100});
    panel.setActive(false);
    sceneTweens->milkTypePopup = panel;
    // The picker must be open before the first press, which then has something to close.
    p.picker->ActivePOP(true, true);
    Button& toggle = *p.flavours->ActivePOPUp;
    Image& picture = *toggle.getComponent<Image>();

    toggle.onClick().invoke();
    EXPECT_FALSE(p.picker->isActive);
    EXPECT_EQ(picture.picture(), "ui/flavours_open.svg");
    toggle.onClick().invoke();  // still sliding: refused
    EXPECT_EQ(picture.picture(), "ui/flavours_open.svg");
    // Half a second outlasts the slide, so the next press is accepted and the picture changes
    // back.
    f.wait(0.5f);
    toggle.onClick().invoke();
    EXPECT_EQ(picture.picture(), "ui/flavours.svg");
}

}  // namespace
}  // namespace bw::test
