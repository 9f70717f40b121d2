/*
 * Plays a milking scene and checks what the level readout and the timed result card put on screen.
 * The scene structs build their widgets and wire them to the component under test. The tests then
 * write the manager's fields directly, standing in for real play. The readout picks up a changed
 * level on the next frame, while the card reads the manager when its screen is activated, so the
 * fields must be set before show().
 */
#include "game/timed_goal.h"

#include <gtest/gtest.h>

#include "localization/text_source.h"
#include "milking_scene.h"

namespace bw::test {
namespace {

// The bar's readout, the banner and a burst of two sparks, following the controller's level.
struct LevelScene : MilkingScene {
    Text& readout = box("levelText", upPanel, {}, {300, 60}).addComponent<Text>();
    // Declared before bannerText, whose initialiser uses it as parent. Members are initialised in
    // declaration order, so swapping the two would use the banner before it exists.
    GameObject& banner = box("banner", upPanel, {}, {600, 200});
    Text& bannerText = box("Text", banner, {}, {600, 200}).addComponent<Text>();
    GameObject& burst = box("burst", upPanel, {}, {100, 100});
    LevelReadout* level = nullptr;

    explicit LevelScene(type_game mode, SystemLanguage device = SystemLanguage::English) {
        language.value = device;  // the XML texts take the language of their first lookup
        makeManager(mode);
        banner.setActive(false);
        burst.setActive(false);
        // The component sits on the panel and not on the banner or burst it hides, so switching
        // those off does not switch it off too.
        auto& l = upPanel.addComponent<LevelReadout>();
        l.readout = readout;
        l.banner = banner;
        l.bannerText = bannerText;
        l.bannerGroup = banner.addComponent<CanvasGroup>();
        l.burst = burst;
        for (int i = 0; i < 2; ++i)
            l.sparks.push_back(image("spark", burst, {10, 20}, {40, 40}));
        level = &l;
        // The first level is taken in here, so test bodies start with level 1 already on the
        // readout.
        frame();
    }
    std::string caption(int n) {
        return DLocalizationManager::Instance(engine).GetLocalText("game_level") + " " +
               std::to_string(n);
    }
};

TEST(LevelReadout, TheFirstLevelShowsQuietlyAndALaterOneIsCelebrated) {
    LevelScene s(type_game::timer);
    EXPECT_EQ(s.readout.text(), s.caption(1));
    EXPECT_EQ(s.level->celebrations(), 0);
    EXPECT_FALSE(s.banner.activeSelf());

    s.manager->levelNumeric = 2;
    s.frame();
    EXPECT_EQ(s.readout.text(), s.caption(2));
    EXPECT_EQ(s.bannerText.text(), s.caption(2));
    EXPECT_EQ(s.level->celebrations(), 1);
    EXPECT_TRUE(s.banner.activeSelf());
    EXPECT_TRUE(s.burst.activeSelf());
    s.wait(0.4f);
    // The sparks fly out from where they rest.
    const Vec2 flown = s.level->sparks[0]->gameObject().rectTransform()->anchoredPosition();
    EXPECT_GT((flown - Vec2{10, 20}).length(), 100.0f);
    // By now 2.4 seconds have passed since the level changed, which is enough for the celebration
    // to end and hide both objects by itself.
    s.wait(2);
    EXPECT_FALSE(s.banner.activeSelf());
    EXPECT_FALSE(s.burst.activeSelf());
    EXPECT_EQ(s.level->celebrations(), 1);  // a level is celebrated once
}

TEST(LevelReadout, RussianTextsAndTheFreeModeShowsNoLevel) {
    LevelScene ru(type_game::timer, SystemLanguage::Russian);
    EXPECT_EQ(ru.readout.text(), "Уровень 1");
    ru.manager->levelNumeric = 3;
    ru.frame();
    EXPECT_EQ(ru.readout.text(), "Уровень 3");

    LevelScene free(type_game::statical);
    free.manager->levelNumeric = 2;
    free.frame();
    EXPECT_EQ(free.level->shown(), 0);
    EXPECT_EQ(free.level->celebrations(), 0);
}

// The card's timed result: its heading, the level reached and one lit star per completed level.
struct ResultScene : MilkingScene {
    GameObject& screen = box("share", root, {}, {1080, 1920});
    GameObject& part = box("timedResult", screen, {}, {900, 300});
    Text& heading = box("heading", part, {}, {700, 80}).addComponent<Text>();
    Text& level = box("level", part, {}, {300, 60}).addComponent<Text>();

    explicit ResultScene(type_game mode) {
        makeManager(mode);
        // Hidden before the summary is added and kept so through the frame below, which leaves a
        // test free to set the manager's fields before show() makes the card read them.
        screen.setActive(false);
        auto& r = screen.addComponent<ResultSummary>();
        r.timedPart = part;
        r.heading = heading;
        r.levelText = level;
        for (int i = 0; i < 7; ++i)
            r.stars.push_back(image("star", part, {}, {50, 50}));
        frame();
    }
    ResultSummary& summary() { return *screen.getComponent<ResultSummary>(); }
    void show() { screen.setActive(true); }
};

TEST(ResultSummary, TimeIsUpOrEveryLevelIsDoneWithTheLevelAndItsStars) {
    struct Case {
        bool completed;
        int level, stars;
        const char* heading;
    };
    // Level and stars are set separately because neither follows from the other: running out of
    // time on level 4 leaves 3 stars, but finishing level 7 gives 7 stars with the level still at
    // 7.
    for (const Case c : {Case{false, 1, 0, "Time's up"},
                         {false, 4, 3, "Time's up"},
                         {true, 7, 7, "All levels done!"}}) {
        ResultScene s(type_game::timer);
        s.manager->isTimerComplitedGame = c.completed;
        s.manager->levelNumeric = c.level;
        s.manager->starts = c.stars;
        s.show();
        EXPECT_TRUE(s.part.activeSelf());
        EXPECT_EQ(s.heading.text(), c.heading);
        EXPECT_EQ(s.level.text(), "Level " + std::to_string(c.level));
        // Stars light from the left. With 3 stars, indexes 0 to 2 have full alpha and 3 to 6 keep
        // the alpha of kUnearned.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(s.summary().stars[static_cast<std::size_t>(i)]->color().a,
                      i < c.stars ? 1.0f : ResultSummary::kUnearned.a)
                << c.level << " star " << i + 1;
    }
    ResultScene ru(type_game::timer);
    // Setting the language after the scene is built still works, because no text has been looked
    // up before show().
    ru.language.value = SystemLanguage::Russian;
    ru.show();
    EXPECT_EQ(ru.heading.text(), "Время вышло");
}

TEST(ResultSummary, TheFreeModeHidesTheTimedResult) {
    ResultScene s(type_game::statical);
    s.show();
    EXPECT_FALSE(s.part.activeSelf());
}

}  // namespace
}  // namespace bw::test
