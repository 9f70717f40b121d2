/*
 * Runs a StartScreenTweens component frame by frame on a small canvas and checks its logo, glass,
 * button, drop and dot animations at chosen moments. Intro builds the scene objects, and its
 * start() adds the component, wires the fields, runs the test's setup and then one frame, so drops
 * and spots belong in that setup. After that until() steps the engine clock to a given time, and
 * the test reads scales, rotations, alphas and the component's counters. The times sit slightly
 * before or after the expected moment, which leaves room for the length of a frame.
 */
#include "presentation/start_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "audio/resource_sounds.h"
#include "engine/ui/text.h"
#include "support/game_fixture.h"

namespace bw::test {
namespace {

// A start screen on a test canvas: a logo, a glass, two buttons (one with a hidden label), and
// the drops and dots each test gives it.
struct Intro {
    GameFixture f;
    GameObject& root = f.canvas();
    GameObject& logo = f.box("logo", root, {0, 600}, {900, 420});
    GameObject& glass = f.box("glass", root, {0, 0}, {360, 520});
    GameObject& play = f.box("play", root, {0, -500}, {300, 300});
    Image& playImage = play.addComponent<Image>();
    Text& playLabel = f.box("caption", play, {0, -180}, {300, 80}).addComponent<Text>("PLAY");
    Text& hiddenLabel = f.box("hidden", play, {0, 0}, {100, 40}).addComponent<Text>("new!");
    // Null until start() sets it. drop() and spots() write through it, so they may be called from
    // the setup function or later, not before start().
    StartScreenTweens* intro = nullptr;

    Intro() {
        for (const char* p : {"ui/dot.svg", "ui/dot_2.svg", "ui/dot_3.svg", "ui/dot_4.svg"})
            f.backend.pictures[p] = {40, 40};
        // An opacity below 1 tells a fade back to the button's own alpha apart from a fade to full
        // opacity.
        playImage.setColor({1, 1, 1, 0.8f});
        hiddenLabel.gameObject().setActive(false);
    }
    // Makes a start box and a separate target box, whose place and angle are where the flight
    // ends. The start box is returned so that a test can check it stays hidden, since a copy of it
    // does the flying.
    GameObject& drop(const std::string& name, Vec2 from, Vec2 to, float angle, float duration,
                     std::string sound = {}) {
        GameObject& start = f.box(name, root, from, {60, 80});
        start.addComponent<Image>();
        GameObject& target = f.box(name + "Target", root, to, {60, 80});
        target.setLocalRotation({0, 0, angle});
        intro->drops.push_back(
            {Ref<GameObject>(start), Ref<GameObject>(target), 200, duration, std::move(sound)});
        return start;
    }
    // The spots are 10 by 10 and the pictures 40 by 40, so a spot that shows a picture in its
    // native size can be told from one that kept its own.
    void spots(int n) {
        for (int i = 0; i < n; ++i)
            intro->dotSpots.emplace_back(
                f.image("spot" + std::to_string(i), root, {-400.0f + 150 * i, 300}, {10, 10}));
    }
    // Makes the component; `setup` fills its fields before it starts.
    template <class F>
    void start(F&& setup) {
        // The fields are filled after addComponent but before the first frame, in which the
        // component starts. setup comes last because it uses the intro pointer set here.
        intro = &f.engine.createObject("intro").addComponent<StartScreenTweens>();
        intro->mainLogo = logo;
        intro->glassOfMilk = glass;
        intro->mainButtons = {Ref<GameObject>(play)};
        setup();
        f.frame();
    }
    // Frames until `seconds` after the frame the component started in.
    void until(float seconds) {
        // The small allowance keeps a clock value that is a rounding error short of the goal from
        // costing a further frame. The goal is a time on the clock, not a delay, so one already
        // passed runs no frame.
        while (static_cast<float>(f.engine.time().time) + 1e-4f < seconds)
            f.frame();
    }
    int shownSpots() const {
        int n = 0;
        for (const Ref<Image>& s : intro->dotSpots)
            if (s->gameObject().localScale().x > 0) ++n;
        return n;
    }
};

TEST(StartScreen, ButtonsFadeInWhileTheGlassGrowsAndSwingsUpright) {
    Intro t;
    // A scale of 2 shows that the glass grows to the size it was given, not to 1.
    t.glass.setLocalScale({2, 2, 2});
    t.start([] {});
    EXPECT_TRUE(t.f.capture.contains("Start Screen Start"));
    EXPECT_LT(t.playImage.alpha(), 0.1f);
    EXPECT_LT(t.playLabel.alpha(), 0.1f);
    EXPECT_NEAR(t.glass.localRotation().z, 30, 0.5f);
    EXPECT_LT(t.glass.localScale().x, 0.5f);
    t.until(0.25f);
    EXPECT_GT(t.playImage.alpha(), 0.3f);
    EXPECT_LT(t.playImage.alpha(), 0.8f);
    t.until(0.52f);
    EXPECT_FLOAT_EQ(t.playImage.alpha(), 0.8f) << "back to the opacity it had";
    EXPECT_FLOAT_EQ(t.playLabel.alpha(), 1.0f);
    t.until(0.62f);
    EXPECT_NEAR(t.glass.localScale().x, 2, 1e-3f);
    EXPECT_GT(t.glass.localRotation().z, 5) << "in-expo: most of the swing comes late";
    t.until(0.92f);
    EXPECT_NEAR(t.glass.localRotation().z, 0, 1e-3f);
    t.hiddenLabel.gameObject().setActive(true);
    EXPECT_FLOAT_EQ(t.hiddenLabel.alpha(), 1.0f) << "an inactive graphic does not fade";
}

TEST(StartScreen, DropsFlyAfterTheGlassAndTheFirstLandingPulsesTheLogo) {
    Intro t;
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    t.start([&] {
        first = &t.drop("drop1", {0, 200}, {-300, 600}, 20, 1.0f);
        second = &t.drop("drop2", {0, 200}, {300, 600}, -30, 0.5f);
    });
    EXPECT_FALSE(first->activeSelf()) << "the templates stay hidden";
    EXPECT_EQ(t.intro->dropsInFlight(), 0);
    // The copies are already there after the first frame, as the last two children, so children -
    // 2 is both the index of the first drop's copy and the count left once both are destroyed.
    const std::size_t children = t.root.children().size();  // the two copies, waiting
    t.until(0.88f);
    EXPECT_EQ(t.intro->dropsInFlight(), 0);
    t.until(0.92f);
    EXPECT_EQ(t.intro->dropsInFlight(), 2);
    GameObject* copy1 = t.root.children()[children - 2];
    EXPECT_TRUE(copy1->activeSelf());
    EXPECT_GT(copy1->rectTransform()->anchoredPosition().y, 200) << "the arc rises";

    // Both copies leave at about 0.9 s, so the flights of 0.5 s and 1.0 s end at about 1.4 s and
    // 1.9 s. The pulse is tied to the first drop in the list, not to the first one down.
    t.until(1.45f);  // the second drop landed; the pulse waits for the first
    EXPECT_EQ(t.intro->dropsInFlight(), 1);
    EXPECT_FLOAT_EQ(t.logo.localScale().x, 1.0f);
    t.until(1.88f);
    EXPECT_FLOAT_EQ(t.logo.localScale().x, 1.0f);
    const Vec2 landing = copy1->rectTransform()->anchoredPosition();
    EXPECT_NEAR(landing.x, -300, 10);
    EXPECT_NEAR(copy1->localRotation().z, 20, 1);
    t.until(2.0f);
    EXPECT_EQ(t.intro->dropsInFlight(), 0);
    EXPECT_GT(t.logo.localScale().x, 1.005f);
    t.until(2.42f);
    EXPECT_NEAR(t.logo.localScale().x, 1.0f, 1e-4f) << "the pulse leaves the scale as it was";
    t.f.frame();
    EXPECT_EQ(t.root.children().size(), children - 2) << "the copies are gone";
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
}

TEST(StartScreen, ADropWithASplashPlaysItThroughTheSoundManagerAsItLands) {
    Intro t;
    auto& sounds = t.f.engine.createObject("SoundManager").addComponent<SoundManager>();
    t.start([&] {
        t.drop("drop1", {0, 200}, {-300, 600}, 20, 1.0f, "splash_1");
        t.drop("drop2", {0, 200}, {300, 600}, -30, 0.5f);  // a silent one
    });
    t.until(1.45f);  // the silent drop has landed, the other flies
    EXPECT_TRUE(sounds.sounds.empty());
    t.until(1.88f);
    EXPECT_TRUE(sounds.sounds.empty());
    t.until(2.0f);
    ASSERT_EQ(sounds.sounds.size(), 1u);
    EXPECT_EQ(sounds.sounds[0]->gameObject().name(), "s_splash_1");
    EXPECT_TRUE(sounds.IsPlaying("splash_1"));
}

TEST(StartScreen, WithoutDropsTheLogoPulsesAtOnce) {
    Intro t;
    t.start([] {});
    t.until(0.1f);
    EXPECT_GT(t.logo.localScale().x, 1.005f);
    t.until(0.52f);
    EXPECT_NEAR(t.logo.localScale().x, 1.0f, 1e-4f);
}

TEST(StartScreen, HalfThePicturesShowAtOnceAndEachEndedFrameStartsOneMore) {
    Intro t;
    t.start([&] {
        t.spots(6);
        t.intro->dotSprites = {"ui/dot.svg", "ui/dot_2.svg", "ui/dot_3.svg", "ui/dot_4.svg"};
    });
    // Four pictures give 4 / 2 = 2 dots at once, and a shown picture is out of dotSprites until
    // its dot ends, so two stay free.
    EXPECT_EQ(t.intro->dotsShown(), 2);
    EXPECT_EQ(t.shownSpots(), 2) << "two different spots";
    EXPECT_EQ(t.intro->dotSprites.size(), 2u);
    std::set<std::string> shown;
    for (const Ref<Image>& s : t.intro->dotSpots)
        if (s->gameObject().localScale().x > 0) {
            shown.insert(s->picture());
            EXPECT_EQ(s->gameObject().rectTransform()->size(), (Vec2{40, 40})) << "native size";
        }
    EXPECT_EQ(shown.size(), 2u);
    for (const std::string& p : t.intro->dotSprites)
        EXPECT_EQ(shown.count(p), 0u);

    // A dot that ends frees its spot in that frame; the routine starts the next one in the
    // frame after, and never more than one a frame.
    int newDots = 0;
    int previous = t.intro->dotsShown();
    for (int frame = 0; frame < 60 * 12; ++frame) {
        t.f.frame();
        const int now = t.intro->dotsShown();
        ASSERT_LE(now, 2) << "never more dots than the first pass showed";
        ASSERT_LE(now, previous + 1) << "one new dot a frame at most";
        ASSERT_EQ(t.intro->dotSprites.size() + static_cast<std::size_t>(now), 4u)
            << "every picture is either free or shown";
        if (now > previous) ++newDots;
        previous = now;
    }
    EXPECT_GT(newDots, 3);
}

// Half of one picture is zero in whole numbers, so the first pass shows no dot, and with no dot
// ending, none follows.
TEST(StartScreen, WithOnePictureNoDotEverShows) {
    Intro t;
    t.start([&] {
        t.spots(3);
        t.intro->dotSprites = {"ui/dot.svg"};
    });
    for (const Ref<Image>& s : t.intro->dotSpots)
        EXPECT_EQ(s->gameObject().localScale(), (Vec3{0, 0, 0}));
    t.f.wait(5);
    EXPECT_EQ(t.intro->dotsShown(), 0);
    EXPECT_EQ(t.shownSpots(), 0);
}

// The four pictures would give two dots, but one spot holds one, which leaves 4 - 1 = 3 pictures
// free.
TEST(StartScreen, TooFewSpotsAreReportedAndTheDotsStillRun) {
    Intro t;
    t.start([&] {
        t.spots(1);
        t.intro->dotSprites = {"ui/dot.svg", "ui/dot_2.svg", "ui/dot_3.svg", "ui/dot_4.svg"};
    });
    EXPECT_TRUE(t.f.capture.contains("too few"));
    EXPECT_EQ(t.intro->dotsShown(), 1);
    t.f.wait(8);
    EXPECT_EQ(t.intro->dotsShown(), 1) << "the one spot is taken again after each dot";
    EXPECT_EQ(t.intro->dotSprites.size(), 3u);
}

}  // namespace
}  // namespace bw::test
