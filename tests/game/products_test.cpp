/*
 * Opens and closes the product picker, by its button or by ActivePOP, presses the product buttons,
 * and follows the panel, the pause flag and the screen that comes next. The picker's isActive
 * changes at once, while the panel is hidden and the pause lifted only when the close fade ends,
 * so tests look on both sides of a 0.3 s wait. ActivePOP's first argument opens or closes; with
 * false as the second, a close leaves the pause alone.
 */
#include <gtest/gtest.h>

#include "support/game_scene_parts.h"

namespace bw::test {
namespace {

TEST(ProductPicker, BuildsOneButtonPerProductWithNameIconAndLock) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
    const auto buttons = p.productButtons();
    ASSERT_EQ(buttons.size(), 2u);
    // The button points at the list's own element, not at a copy, so moving the elements of
    // Products_List after the buttons are built would leave it dangling.
    EXPECT_EQ(buttons[0]->This_MAIN_Call, &p.animals->Products_List[0]);
    EXPECT_EQ(buttons[0]->Name_Text->text(), "Cheese");
    EXPECT_EQ(buttons[0]->ICO->picture(), "products/cheese.svg");
    EXPECT_TRUE(buttons[0]->Lock_Object->activeSelf());
    EXPECT_EQ(buttons[1]->Name_Text->text(), "Butter");
    EXPECT_FALSE(buttons[1]->Lock_Object->activeSelf());
}

TEST(ProductPicker, ToggleOpensAndClosesWithThePauseFlag) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
    // Cleared after the first frame, so that the true below can only come from the toggle.
    p.manager->mainScreen = false;
    Button& toggle = *p.picker->getComponent<Button>();

    toggle.onClick().invoke();
    EXPECT_TRUE(p.picker->isActive);
    EXPECT_TRUE(p.manager->mainScreen);
    EXPECT_TRUE(p.panel->activeSelf());
    EXPECT_TRUE(p.panelGroup->blocksRaycasts());
    EXPECT_EQ(p.pickerImage->picture(), "ui/products_open.svg");
    f.wait(0.3f);
    EXPECT_FLOAT_EQ(p.panelGroup->alpha(), 1);

    toggle.onClick().invoke();
    EXPECT_FALSE(p.picker->isActive);
    EXPECT_EQ(p.pickerImage->picture(), "ui/products.svg");
    EXPECT_TRUE(p.panel->activeSelf());  // until the fade ends
    EXPECT_TRUE(p.manager->mainScreen);
    f.wait(0.3f);
    EXPECT_FALSE(p.panel->activeSelf());
    EXPECT_FALSE(p.panelGroup->blocksRaycasts());
    EXPECT_FALSE(p.manager->mainScreen);
}

TEST(ProductPicker, QuickReopenIsNotHiddenByTheOldClose) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
    p.picker->ActivePOP(true, true);
    f.wait(0.3f);
    p.picker->ActivePOP(false, true);
    // About 0.05 s into the close fade; its ending must not hide the panel or lift the pause after
    // the picker has opened again.
    f.frames(3);
    p.picker->ActivePOP(true, true);
    f.wait(0.5f);
    EXPECT_TRUE(p.panel->activeSelf());
    EXPECT_TRUE(p.manager->mainScreen);
    EXPECT_FLOAT_EQ(p.panelGroup->alpha(), 1);
}

TEST(ProductPicker, ClosingWithoutNeedTimeLeavesThePauseFlag) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
    p.picker->ActivePOP(true, true);
    f.wait(0.3f);
    // The panel still fades out and hides, but the game stays paused, so a screen that takes over
    // from the picker keeps the pause.
    p.picker->ActivePOP(false, false);
    f.wait(0.3f);
    EXPECT_FALSE(p.panel->activeSelf());
    EXPECT_TRUE(p.manager->mainScreen);
}

TEST(ProductPicker, LockedProductOpensUnlockPopupAndClosingReopensThePicker) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
    p.picker->ActivePOP(true, true);
    f.wait(0.3f);
    // Product 0 is locked, so the press does not choose it but hands over to the unlock popup.
    p.productButtons()[0]->This_Call_Button->onClick().invoke();

    EXPECT_FALSE(p.picker->isActive);
    EXPECT_TRUE(p.create->isUnlock);
    EXPECT_TRUE(p.graphicLayer->activeSelf());
    EXPECT_FALSE(p.textLayer->activeSelf());
    EXPECT_EQ(p.graphicName->text(), "Cheese");
    EXPECT_EQ(p.graphicIco->picture(), "products/cheese.svg");
    f.wait(0.3f);
    EXPECT_FALSE(p.panel->activeSelf());
    // The picker's own fade has ended by now. Had it lifted the pause, the game would be running
    // behind the popup.
    EXPECT_TRUE(p.manager->mainScreen);

    p.createClose->onClick().invoke();
    f.wait(0.3f);
    EXPECT_TRUE(p.picker->isActive);
    EXPECT_TRUE(p.panel->activeSelf());
    EXPECT_TRUE(p.manager->mainScreen);
    EXPECT_EQ(p.createYes->onClick().listenerCount(), 0u);
}

TEST(ProductPicker, ChoosingAProductStopsTheMachineAndShowsTheShareScreen) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
    // Set by hand, so that false after the press shows that choosing a product stopped the
    // machine.
    p.machine->isStarted = true;
    p.picker->ActivePOP(true, true);
    // Product 1 is not locked, so the press chooses it directly. No wait comes first: the button
    // works while the panel is still fading in.
    p.productButtons()[1]->This_Call_Button->onClick().invoke();

    EXPECT_FALSE(p.picker->isActive);
    EXPECT_FALSE(p.machine->isStarted);
    EXPECT_EQ(p.manager->ActualCalls, &p.animals->Products_List[1]);
    EXPECT_TRUE(p.shareIco->gameObject().activeSelf());
    EXPECT_EQ(p.shareIco->picture(), "products/butter_big.svg");
    EXPECT_FALSE(p.shareImage->gameObject().activeSelf());
    EXPECT_FALSE(p.selection->activeSelf());
    EXPECT_EQ(p.screens->currentScreen, ScreenState::ShareMenu);
    EXPECT_TRUE(p.manager->mainScreen);
}

TEST(ProductPicker, EmptyListStillOpensAndCloses) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    // Emptied before the first frame, because the picker builds its buttons in that frame.
    p.animals->Products_List.clear();
    f.frame();
    EXPECT_TRUE(p.productButtons().empty());
    p.picker->getComponent<Button>()->onClick().invoke();
    EXPECT_TRUE(p.panel->activeSelf());
    p.picker->getComponent<Button>()->onClick().invoke();
    f.wait(0.3f);
    EXPECT_FALSE(p.panel->activeSelf());
}

}  // namespace
}  // namespace bw::test
