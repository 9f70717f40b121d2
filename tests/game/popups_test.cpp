/*
 * Opens and answers two popups of the game scene through their buttons, and checks after each step
 * which objects are active, whether the canvas groups block raycasts and whether
 * manager->mainScreen, the flag for a paused game, is set. Fades take time: what must happen at
 * once is checked right after the press, and what belongs to the end of a fade after a wait of 0.3
 * s. Where a yes leads to a rewarded video, the test loads the video first and then counts open
 * shows or finishes one.
 */
#include <gtest/gtest.h>

#include "support/game_scene_parts.h"

namespace bw::test {
namespace {

// f stands before p because members are built in order and destroyed in reverse: the scene is
// built into f, and its pointers go before the engine does.
struct Popups : ::testing::Test {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    void SetUp() override {
        // The flag is cleared after the first frame, so nothing set in that frame remains and a
        // later true comes from the popup under test.
        f.frame();
        p.manager->mainScreen = false;
    }
};

// --- popup: the yes/no question ---------------------------------------------------------------

TEST_F(Popups, MachineQuestionPausesAndCloseResumesWithoutAVideo) {
    // With a video loaded, the zero open shows at the end prove that closing asks for none, not
    // that none was ready.
    ASSERT_TRUE(f.rewarded.loadSucceeds());
    p.question->InitMachine();
    EXPECT_TRUE(p.manager->mainScreen);
    EXPECT_TRUE(p.questionBody->activeSelf());
    EXPECT_TRUE(p.questionGroup->blocksRaycasts());
    EXPECT_TRUE(p.questionClose->gameObject().activeSelf());
    EXPECT_FALSE(p.questionNo->gameObject().activeSelf());
    EXPECT_EQ(p.questionText->text(), "Unlock the milking machine for viewing ads?");
    // Still transparent, yet the group already blocks raycasts, so a tap during the fade in cannot
    // reach the game behind it.
    EXPECT_FLOAT_EQ(p.questionGroup->alpha(), 0);
    f.wait(0.3f);
    EXPECT_FLOAT_EQ(p.questionGroup->alpha(), 1);

    p.questionClose->onClick().invoke();
    EXPECT_TRUE(p.manager->mainScreen);  // until the fade ends
    f.wait(0.3f);
    EXPECT_FALSE(p.questionBody->activeSelf());
    EXPECT_FALSE(p.questionGroup->blocksRaycasts());
    EXPECT_FALSE(p.manager->mainScreen);
    EXPECT_EQ(f.rewarded.openShows(), 0);
}

TEST_F(Popups, MachineYesResumesHidesAndAsksForTheVideo) {
    ASSERT_TRUE(f.rewarded.loadSucceeds());
    p.question->InitMachine();
    // There is no wait after this press: yes hides the body and lifts the pause at once, unlike
    // close, which does both when its fade ends.
    p.questionDo->onClick().invoke();
    EXPECT_FALSE(p.manager->mainScreen);
    EXPECT_FALSE(p.questionBody->activeSelf());
    EXPECT_FALSE(p.questionGroup->blocksRaycasts());
    EXPECT_EQ(p.ads->tempUnlockObject, "machine");
    EXPECT_EQ(f.rewarded.openShows(), 1);
}

TEST_F(Popups, ReplaceQuestionShowsNoAndHidesClose) {
    p.question->InitNewType(milkType::malin);
    EXPECT_TRUE(p.manager->mainScreen);
    EXPECT_TRUE(p.questionNo->gameObject().activeSelf());
    EXPECT_FALSE(p.questionClose->gameObject().activeSelf());
    // Each question must replace the listeners of the one before. If they piled up, the count
    // would be 2 after the second question and one press would answer both.
    EXPECT_EQ(p.questionDo->onClick().listenerCount(), 1u);
    EXPECT_EQ(p.questionNo->onClick().listenerCount(), 1u);
    // The next question shows close again and hides no.
    p.question->InitCalls(*p.raspberry);
    EXPECT_TRUE(p.questionClose->gameObject().activeSelf());
    EXPECT_FALSE(p.questionNo->gameObject().activeSelf());
    EXPECT_EQ(p.questionText->text(), "Open new element for viewing ads?");
    EXPECT_EQ(p.questionDo->onClick().listenerCount(), 1u);
}

TEST_F(Popups, AnimalQuestionKeepsTheSceneTextAndThePauseFlag) {
    ASSERT_TRUE(f.rewarded.loadSucceeds());
    // Init takes only a name and writes no text, so a text set beforehand must survive it. It does
    // not pause the game either, unlike InitMachine and InitNewType.
    p.questionText->setText("Unlock the goat?");
    p.question->Init("goatSelector");
    EXPECT_FALSE(p.manager->mainScreen);
    EXPECT_EQ(p.questionText->text(), "Unlock the goat?");
    EXPECT_EQ(p.question->tempName, "goatSelector");
    EXPECT_TRUE(p.questionBody->activeSelf());
    p.questionDo->onClick().invoke();
    EXPECT_FALSE(p.questionBody->activeSelf());
    EXPECT_EQ(p.ads->tempUnlockObject, "goatSelector");
    EXPECT_EQ(f.rewarded.openShows(), 1);
}

TEST_F(Popups, ReopeningDuringTheCloseFadeStaysOpen) {
    p.question->InitMachine();
    f.wait(0.3f);
    p.questionClose->onClick().invoke();
    // Three frames are about 0.05 s, well inside the close fade. Its ending, which hides the body
    // and lifts the pause, is still pending when the question opens again and must be dropped.
    f.frames(3);
    p.question->InitMachine();
    // Long enough for the old fade's ending to have fired if it had not been cancelled.
    f.wait(0.5f);
    EXPECT_TRUE(p.questionBody->activeSelf());
    EXPECT_TRUE(p.manager->mainScreen);
    EXPECT_FLOAT_EQ(p.questionGroup->alpha(), 1);
}

TEST(PopupAlone, WorksWithoutNoButtonAndWithoutManager) {
    GameFixture f;
    popup* question = nullptr;
    GameObject* body = nullptr;
    Button* close = nullptr;
    f.engine.build([&](Engine&) {
        GameObject& canvas = f.canvas();
        GameObject& o = f.box("popup", canvas, {}, {100, 100});
        question = &o.addComponent<popup>();
        body = &f.box("StatObj", o, {}, {100, 100});
        question->StatObj = *body;
        question->CG = body->addComponent<CanvasGroup>();
        question->do_ = buttonOn(f, "do", *body);
        close = &buttonOn(f, "close", *body);
        question->close_ = *close;
    });
    // no button is assigned and no manager is made, so each kind of question below has to pass
    // over both without logging an error.
    f.frame();
    question->Init("cow");
    question->InitMachine();
    question->InitCalls(f.engine.createObject("flavour").addComponent<selectedMilkType>());
    EXPECT_TRUE(body->activeSelf());
    close->onClick().invoke();
    f.wait(0.3f);
    EXPECT_FALSE(body->activeSelf());
    EXPECT_EQ(f.capture.count(LogLevel::Error), 0);
}

// --- popupCreate: end of game and product unlock ----------------------------------------------

TEST_F(Popups, EndOfGameShowsTheTextLayerAndYesOpensThePickerStillPaused) {
    p.create->Initialize_endGame();
    EXPECT_FALSE(p.create->isUnlock);
    EXPECT_TRUE(p.manager->mainScreen);
    EXPECT_TRUE(p.createGroup->blocksRaycasts());
    EXPECT_TRUE(p.createBody->activeSelf());
    EXPECT_TRUE(p.textLayer->activeSelf());
    EXPECT_FALSE(p.graphicLayer->activeSelf());
    f.wait(0.3f);
    EXPECT_FLOAT_EQ(p.createGroup->alpha(), 1);

    p.createYes->onClick().invoke();
    EXPECT_TRUE(p.picker->isActive);
    EXPECT_TRUE(p.panel->activeSelf());
    EXPECT_FALSE(p.createBody->activeSelf());
    EXPECT_FALSE(p.createGroup->blocksRaycasts());
    EXPECT_FLOAT_EQ(p.createGroup->alpha(), 0);
    // Yes hides the popup without a fade. The wait shows that no late ending lifts the pause,
    // which now belongs to the picker.
    f.wait(0.3f);
    EXPECT_TRUE(p.manager->mainScreen);
}

TEST_F(Popups, ClosingTheEndOfGameResumesTheGame) {
    p.create->Initialize_endGame();
    f.wait(0.3f);
    p.createClose->onClick().invoke();
    // The yes listener goes at once rather than after the fade, so a press while the popup fades
    // out cannot open the picker.
    EXPECT_EQ(p.createYes->onClick().listenerCount(), 0u);
    f.wait(0.3f);
    EXPECT_FALSE(p.manager->mainScreen);
    EXPECT_FALSE(p.createGroup->blocksRaycasts());
    EXPECT_FLOAT_EQ(p.createGroup->alpha(), 0);
    EXPECT_TRUE(p.createBody->activeSelf());  // hidden by the transparent group
    EXPECT_FALSE(p.picker->isActive);
}

TEST_F(Popups, UnlockYesResumesAndAFinishedVideoUnlocksAndReopensThePicker) {
    ASSERT_TRUE(f.rewarded.loadSucceeds());
    callButton& cheese = *p.productButtons()[0];
    p.create->Initialize_CALLS_Unlock(cheese);
    EXPECT_TRUE(p.manager->mainScreen);
    p.createYes->onClick().invoke();
    // The flag goes true, false, true: set by the popup, lifted by yes before the video, and set
    // again by the picker that opens after the unlock.
    EXPECT_FALSE(p.manager->mainScreen);
    EXPECT_FALSE(p.createBody->activeSelf());
    ASSERT_TRUE(f.rewarded.finishShow(ShowCompletionState::Completed));
    EXPECT_FALSE(cheese.Lock_Object->activeSelf());
    EXPECT_EQ(f.prefs.getString("this_call_lock_key_cheese_1"), "False");
    EXPECT_TRUE(p.picker->isActive);
    EXPECT_TRUE(p.manager->mainScreen);
}

// The same close button as at the end of the game, but after an unlock opening it leads back to
// the picker, so the pause must not be lifted in between.
TEST_F(Popups, CloseAfterUnlockOpeningLeavesThePauseToThePicker) {
    p.create->Initialize_CALLS_Unlock(*p.productButtons()[0]);
    p.createClose->onClick().invoke();
    f.wait(0.3f);
    EXPECT_TRUE(p.picker->isActive);
    EXPECT_TRUE(p.manager->mainScreen);
}

}  // namespace
}  // namespace bw::test
