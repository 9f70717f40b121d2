#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "catalogue/game_scene_parts.h"
#include "support/temp_folder.h"

namespace bw::test {
namespace {

calls product(std::string key, int number, bool startLock) {
    calls c;
    c.KEY_GLOBAL_LOCK = std::move(key);
    c.KEY_GLOBAL_LOCK_NUMBER = number;
    c.IF_Start_Lock = startLock;
    return c;
}

// --- stored locks -----------------------------------------------------------------------------

TEST(ProductLock, KeyIsBuiltFromBothParts) {
    EXPECT_EQ(product("cheese", 2, true).GLOBAL_LOCK_KEY_FORMATED(), "this_call_lock_key_cheese_2");
    EXPECT_EQ(product("m_shake", -7, true).GLOBAL_LOCK_KEY_FORMATED(),
              "this_call_lock_key_m_shake_-7");
}

TEST(ProductLock, FreshInstallReadsStartLockWithoutWritingAndUnlockStoresFalse) {
    GameFixture f;
    const calls locked = product("cheese", 1, true);
    const calls open = product("butter", 1, false);
    EXPECT_TRUE(locked.LOCK_STATUS_GLOBAL(f.engine));
    EXPECT_FALSE(open.LOCK_STATUS_GLOBAL(f.engine));
    EXPECT_FALSE(f.prefs.hasKey(locked.GLOBAL_LOCK_KEY_FORMATED()));
    EXPECT_FALSE(f.prefs.hasKey(open.GLOBAL_LOCK_KEY_FORMATED()));

    locked.setLOCK_STATUS_GLOBAL(f.engine, false);
    EXPECT_EQ(f.prefs.getString("this_call_lock_key_cheese_1"), "False");
    EXPECT_FALSE(locked.LOCK_STATUS_GLOBAL(f.engine));
}

TEST(ProductLock, SameKeySharesOneFlagAndOtherNumbersStaySeparate) {
    GameFixture f;
    const calls a = product("cheese", 1, true);
    const calls twin = product("cheese", 1, true);
    const calls other = product("cheese", 2, true);
    a.setLOCK_STATUS_GLOBAL(f.engine, false);
    EXPECT_FALSE(twin.LOCK_STATUS_GLOBAL(f.engine));
    EXPECT_TRUE(other.LOCK_STATUS_GLOBAL(f.engine));
}

TEST(ProductLock, UnlockSurvivesReopeningTheStore) {
    const test::TempFolder temp("catalogue_lock");
    const std::filesystem::path& dir = temp.path();
    const calls cheese = product("cheese", 1, true);
    {
        GameFixture f;
        Prefs disk = Prefs::open(dir, f.log);
        f.engine.services().provide<Prefs>(disk);
        cheese.setLOCK_STATUS_GLOBAL(f.engine, false);
    }
    GameFixture f;
    Prefs disk = Prefs::open(dir, f.log);
    f.engine.services().provide<Prefs>(disk);
    EXPECT_FALSE(cheese.LOCK_STATUS_GLOBAL(f.engine));
}

TEST(StoredBool, ParsesTrueAndFalseInAnyCaseWithBlanks) {
    struct Case {
        const char* text;
        std::optional<bool> value;
    };
    const Case cases[] = {
        {"True", true},   {"False", false}, {"TRUE", true},     {"  false\t", false},
        {"tRuE\n", true}, {"", {}},         {"yes", {}},        {"1", {}},
        {"Fals", {}},     {"True!", {}},    {"True False", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseStoredBool(c.text), c.value) << '"' << c.text << '"';
}

TEST(StoredBool, DamagedTextIsLoggedOnceWithItsKeyAndReadsAsStartLock) {
    GameFixture f;
    f.prefs.setString("this_call_lock_key_cheese_1", "maybe");
    EXPECT_TRUE(product("cheese", 1, true).LOCK_STATUS_GLOBAL(f.engine));
    EXPECT_FALSE(product("cheese", 1, false).LOCK_STATUS_GLOBAL(f.engine));
    EXPECT_TRUE(product("cheese", 1, true).LOCK_STATUS_GLOBAL(f.engine));
    EXPECT_EQ(f.capture.count(LogLevel::Error), 1) << "once per key, however often it is read";
    EXPECT_TRUE(f.capture.contains("this_call_lock_key_cheese_1"));
    EXPECT_TRUE(f.capture.contains("\"maybe\""));
    EXPECT_EQ(f.prefs.getString("this_call_lock_key_cheese_1"), "maybe");  // nothing overwritten
    f.prefs.setString("machine", "nope");
    EXPECT_TRUE(readStoredLock(f.engine, "machine", true));
    EXPECT_EQ(f.capture.count(LogLevel::Error), 2) << "another key has its own line";
}

// A stored text is outside input: one log line however it is made, and a short one.
TEST(StoredBool, DamagedTextIsEchoedEscapedAndCut) {
    const std::string cases[] = {
        "True\n[error] forged line",
        std::string("Tr\0ue and more", 15),
        std::string(50'000'000, 'x'),
    };
    for (const std::string& value : cases) {
        GameFixture f;
        f.prefs.setString("machine", value);
        EXPECT_TRUE(readStoredLock(f.engine, "machine", true));
        ASSERT_EQ(f.capture.lines.size(), 1u);
        const std::string& line = f.capture.lines[0].text;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(line.find('\0'), std::string::npos);
        EXPECT_LT(line.size(), 300u);
        EXPECT_NE(line.find("it reads as its start lock"), std::string::npos) << line;
    }
}

TEST(StoredBool, NoStoreReadsStartLockAndWritesNothing) {
    GameFixture f;
    f.engine.services().remove<Prefs>();
    writeStoredLock(f.engine, "machine", false);
    EXPECT_TRUE(readStoredLock(f.engine, "machine", true));
}

TEST(AnimalsTable, SecondTableDestroysItselfAndTheFirstSurvivesLoads) {
    GameFixture f;
    Animals& first = f.engine.createObject("first").addComponent<Animals>();
    GameObject& secondObject = f.engine.createObject("second");
    secondObject.addComponent<Animals>();
    EXPECT_EQ(Animals::Instance(f.engine), &first);
    EXPECT_TRUE(first.gameObject().survivesSceneLoad());
    f.frame();
    EXPECT_EQ(f.engine.find("second", true), nullptr);
    EXPECT_EQ(Animals::Instance(f.engine), &first);
}

// --- product picker ---------------------------------------------------------------------------

TEST(ProductPicker, BuildsOneButtonPerProductWithNameIconAndLock) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
    const auto buttons = p.productButtons();
    ASSERT_EQ(buttons.size(), 2u);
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
    p.productButtons()[0]->This_Call_Button->onClick().invoke();

    EXPECT_FALSE(p.picker->isActive);
    EXPECT_TRUE(p.create->isUnlock);
    EXPECT_TRUE(p.graphicLayer->activeSelf());
    EXPECT_FALSE(p.textLayer->activeSelf());
    EXPECT_EQ(p.graphicName->text(), "Cheese");
    EXPECT_EQ(p.graphicIco->picture(), "products/cheese.svg");
    f.wait(0.3f);
    EXPECT_FALSE(p.panel->activeSelf());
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
    p.machine->isStarted = true;
    p.picker->ActivePOP(true, true);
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
    p.animals->Products_List.clear();
    f.frame();
    EXPECT_TRUE(p.productButtons().empty());
    p.picker->getComponent<Button>()->onClick().invoke();
    EXPECT_TRUE(p.panel->activeSelf());
    p.picker->getComponent<Button>()->onClick().invoke();
    f.wait(0.3f);
    EXPECT_FALSE(p.panel->activeSelf());
}

// --- flavours ---------------------------------------------------------------------------------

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
    p.bucketFill->setFillAmount(0.48f);
    p.flavours->SetActualType(milkType::malin);
    EXPECT_EQ(p.flavours->thisType, milkType::malin);
    EXPECT_EQ(p.bucketPicture->picture(), "bucket/raspberry.svg");
    EXPECT_TRUE(p.raspberry->selectedObject->activeSelf());
    EXPECT_FALSE(p.plain->selectedObject->activeSelf());
    EXPECT_FLOAT_EQ(p.bucketFill->fillAmount(), 0.48f);
    EXPECT_TRUE(p.flavours->needScaleSplash());
    const std::string splash = p.flavours->getSplash();
    EXPECT_TRUE(splash == "splash/r1.svg" || splash == "splash/r2.svg") << splash;
    EXPECT_FALSE(p.questionBody->activeSelf());
}

TEST(Flavours, AtHalfAsksFirstAndNoKeepsEverything) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
    p.manager->mainScreen = false;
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
    p.plain->selectedObject->setActive(false);
    p.flavours->SetActualType(milkType::standart);
    EXPECT_FALSE(p.questionBody->activeSelf());
    EXPECT_TRUE(p.plain->selectedObject->activeSelf());
}

TEST(Flavours, LockedFlavourOffersAVideoAndFinishedVideoUnlocksWithoutChoosing) {
    GameFixture f;
    GameSceneParts p = buildGameScene(f);
    f.frame();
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
    EXPECT_EQ(f.prefs.getString("flavour_raspberry"), "False");
    EXPECT_EQ(p.flavours->thisType, milkType::standart);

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
    p.picker->ActivePOP(true, true);
    Button& toggle = *p.flavours->ActivePOPUp;
    Image& picture = *toggle.getComponent<Image>();

    toggle.onClick().invoke();
    EXPECT_FALSE(p.picker->isActive);
    EXPECT_EQ(picture.picture(), "ui/flavours_open.svg");
    toggle.onClick().invoke();  // still sliding: refused
    EXPECT_EQ(picture.picture(), "ui/flavours_open.svg");
    f.wait(0.5f);
    toggle.onClick().invoke();
    EXPECT_EQ(picture.picture(), "ui/flavours.svg");
}

}  // namespace
}  // namespace bw::test
