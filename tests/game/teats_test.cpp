#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "game/teat_hint.h"
#include "milking_scene.h"

namespace bw::test {
namespace {

// Teats on the game screen (1080x1920 pixels, so 1 % of the height is 19.2 pixels).
struct TeatScene : MilkingScene {
    std::vector<DugController*> teats;
    DugsModeSelection* selector = nullptr;
    Button* change = nullptr;

    explicit TeatScene(int count = 2, int animal = 1) {
        // Set before the manager and the selector are built, since the animal decides whether the
        // change button is shown.
        GlobalObserver::of(engine).numeric_value = animal;
        makeManager(type_game::statical);
        for (int i = 0; i < count; ++i) {
            // The centres lie at x -300, 0 and 300. With a width of 200 that leaves gaps of 100,
            // so a touch at one centre never hits a neighbour.
            GameObject& teat = box("teat" + std::to_string(i), root,
                                   {-300.0f + 300.0f * static_cast<float>(i), 0}, {200, 400});
            teat.addComponent<Image>();
            DugController& dug = teat.addComponent<DugController>();
            GameObject& squirt = box("squirt", teat, {0, -200}, {1, 1});
            GameObject& marker = box("marker", teat, {}, {50, 50});
            Image& markerImage = marker.addComponent<Image>();
            marker.setActive(false);
            dug.spreyobj = squirt;
            dug.digVisualize = marker;
            dug.digVisualizeIMG = markerImage;
            teats.push_back(&dug);
        }
        GameObject& button = box("change", root, {0, -800}, {100, 100});
        button.addComponent<Image>();
        change = &button.addComponent<Button>();
        GameObject& selection = engine.createObject("selection");
        // Kept inactive until the button and both pictures are assigned, so the selector does not
        // wake with empty fields.
        selection.setActive(false);
        selector = &selection.addComponent<DugsModeSelection>();
        selector->ChangeButton = *change;
        selector->Statical = "free.svg";
        selector->selected = "random.svg";
        selection.setActive(true);
        frame();  // Start: layers, teats collected
    }

    Vec2 centre(int i) const {
        const Vec3 p = teats[static_cast<std::size_t>(i)]->gameObject().position();
        return {p.x, p.y};
    }
    // Presses teat i and drags it past the drag threshold; the drag's start is then `start`.
    Vec2 beginDrag(int i) {
        const Vec2 c = centre(i);
        down(0, c);
        frame();
        // y grows upwards, so subtracting 12 moves the pointer down. Pulls are measured from this
        // point and not from where the finger first touched.
        const Vec2 start{c.x, c.y - 12};
        move(0, start);
        frame();
        return start;
    }
    void pull(Vec2 start, float percent) {
        // The percentage is of the screen height: 4 moves the pointer 4 * 19.2 = 76.8 pixels below
        // the start. A negative percentage moves it above.
        move(0, {start.x, start.y - 19.2f * percent});
        frame();
    }
    float stretch(int i) const {
        // The resting scale is 1, so an untouched or released teat reads 0.
        return teats[static_cast<std::size_t>(i)]->gameObject().localScale().y - 1;
    }
    std::size_t strokes() const { return manager->milks.size(); }
    bool marked(int i) const {
        return teats[static_cast<std::size_t>(i)]->digVisualize->activeSelf();
    }
};

TEST(TeatDrag, ThePullDecidesStretchAndStroke) {
    struct Case {
        float percent;
        float stretch;
        std::size_t strokes;
    };
    // Each percent stretches by 0.05, so 2 gives 0.1 and 4 gives 0.2. At 25 the product would be
    // 1.25, but the stretch is held at 0.5. The stroke is counted somewhere above 2 and no later
    // than 4.
    for (const Case c : {Case{2, 0.1f, 0}, Case{4, 0.2f, 1}, Case{25, 0.5f, 1}}) {
        TeatScene s;
        const Vec2 start = s.beginDrag(0);
        s.pull(start, c.percent);
        EXPECT_NEAR(s.stretch(0), c.stretch, 1e-3f) << c.percent;
        EXPECT_EQ(s.strokes(), c.strokes) << c.percent;
        EXPECT_EQ(s.teats[0]->gameObject().localScale().z, 0.0f);
    }
}

TEST(TeatDrag, OneDragScoresOnceAndReleaseRestoresTheTeat) {
    TeatScene s;
    const Vec2 start = s.beginDrag(0);
    s.pull(start, 4);
    // Going further and coming back within the same drag adds no second stroke.
    s.pull(start, 15);
    s.pull(start, 5);
    EXPECT_EQ(s.strokes(), 1u);
    EXPECT_NEAR(s.stretch(0), 0.25f, 1e-3f);  // shrinks again while still below the start
    // The splash starts at the squirt point.
    EXPECT_FLOAT_EQ(s.manager->milks[0]->position().x, s.teats[0]->spreyobj->position().x);
    // 96 pixels is the 5 percent of the last pull, so the pointer does not move and the restored
    // scale can only come from the release.
    s.up(0, {start.x, start.y - 96});
    s.frame();
    EXPECT_EQ(s.stretch(0), 0.0f);
    EXPECT_EQ(s.teats[0]->countScore(), 0);
    // A new drag scores again.
    const Vec2 again = s.beginDrag(0);
    s.pull(again, 4);
    EXPECT_EQ(s.strokes(), 2u);
}

// A pull let go before it counted springs back with a wobble that settles on the rest shape; a
// pull that counted comes straight back.
TEST(TeatDrag, APullTooShortToCountSpringsBackWithAWobble) {
    for (const float percent : {2.0f, 4.0f}) {
        TeatScene s;
        const Vec2 start = s.beginDrag(0);
        s.pull(start, percent);
        s.up(0, {start.x, start.y - 19.2f * percent});
        float sway = 0;
        for (int i = 0; i < 30; ++i) {  // half a second
            s.frame();
            sway = std::max(sway, std::fabs(s.stretch(0)));
        }
        if (percent < 3) {
            EXPECT_GT(sway, 0.04f);
            EXPECT_LT(sway, 0.2f);  // smaller than the pull it answers
        } else {
            EXPECT_EQ(sway, 0.0f);
        }
        const Vec3 rest = s.teats[0]->gameObject().localScale();
        EXPECT_EQ(rest.x, 1.0f) << percent;
        EXPECT_EQ(rest.y, 1.0f) << percent;
    }
}

// The first game ever: a hand pulls the lit teat down, again and again, until the player's first
// stroke counts; then it goes for good.
struct HintScene : TeatScene {
    TeatHint* hint = nullptr;
    GameObject* hand = nullptr;
    explicit HintScene(bool learnt = false) {
        if (learnt) prefs.setInt(TeatHint::kStoredKey, 1);
        hand = &box("hand", root, {}, {190, 247});
        hand->addComponent<Image>();
        hint = &engine.createObject("hint").addComponent<TeatHint>();
        hint->hand = *hand;
        frame();
    }
    int lit() const {
        for (std::size_t i = 0; i < teats.size(); ++i)
            if (teats[i] == selector->ActualDug.get()) return static_cast<int>(i);
        return -1;
    }
    // The largest stretch of teat i and whether the hand showed, over `seconds`.
    std::pair<float, bool> watch(int i, float seconds) {
        float most = 0;
        bool shown = false;
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            frame();
            most = std::max(most, stretch(i));
            shown = shown || hint->showing();
        }
        return {most, shown};
    }
};

TEST(TeatHint, TheFirstGameShowsAPullOnTheLitTeatUntilTheFirstStrokeCounts) {
    HintScene s;
    const int lit = s.lit();
    ASSERT_GE(lit, 0);
    const int other = 1 - lit;
    EXPECT_FALSE(s.hint->showing());  // the scene is seen first
    const auto [pulled, shown] = s.watch(lit, TeatHint::kLeadIn + TeatHint::kPeriod);
    EXPECT_TRUE(shown);
    EXPECT_GT(pulled, 0.2f);  // as a counting pull would stretch it
    EXPECT_TRUE(s.marked(lit));
    EXPECT_FALSE(s.marked(other));
    EXPECT_EQ(s.stretch(other), 0.0f);
    // The fingertip is on the teat at the start of each pull.
    s.frames(static_cast<int>(TeatHint::kPeriod * 60 * 0.18f) - 1);
    EXPECT_NEAR(s.hand->position().x, s.centre(lit).x, 1);
    EXPECT_TRUE(s.hint->showing());

    // The player's first stroke, on any teat.
    const Vec2 start = s.beginDrag(other);
    s.pull(start, 4);
    EXPECT_EQ(s.strokes(), 1u);
    EXPECT_TRUE(s.hint->learnt());
    EXPECT_EQ(s.prefs.getInt(TeatHint::kStoredKey), 1);
    s.up(0, start);
    const auto [after, again] = s.watch(lit, 2 * TeatHint::kPeriod);
    EXPECT_FALSE(again);
    EXPECT_EQ(after, 0.0f);
    EXPECT_FALSE(s.marked(lit));
}

TEST(TeatHint, ALearntLessonShowsNoHand) {
    HintScene s(true);
    const auto [pulled, shown] = s.watch(s.lit(), TeatHint::kLeadIn + 2 * TeatHint::kPeriod);
    EXPECT_FALSE(shown);
    EXPECT_EQ(pulled, 0.0f);
    EXPECT_FALSE(s.marked(s.lit()));
}

TEST(TeatHint, TheHandWaitsWhileTheGameIsPausedOrAFingerHoldsATeat) {
    HintScene s;
    s.manager->SetPause(true);
    const auto [pulled, shown] = s.watch(s.lit(), TeatHint::kLeadIn + TeatHint::kPeriod);
    EXPECT_FALSE(shown);
    EXPECT_EQ(pulled, 0.0f);
    s.manager->SetPause(false);
    EXPECT_TRUE(s.watch(s.lit(), TeatHint::kLeadIn + TeatHint::kPeriod).second);
    // A finger on a teat: the hand steps aside until it lets go.
    const Vec2 start = s.beginDrag(1 - s.lit());
    EXPECT_FALSE(s.watch(s.lit(), TeatHint::kPeriod).second);
    s.up(0, start);
    EXPECT_TRUE(s.watch(s.lit(), TeatHint::kLeadIn + TeatHint::kPeriod).second);
    // Switching to the random way moves the lesson to the teat the highlighter lights.
    s.change->press();
    ASSERT_TRUE(s.selector->isDugRandomizer);
    const int lit = s.lit();
    EXPECT_GT(s.watch(lit, TeatHint::kPeriod).first, 0.2f);
    EXPECT_TRUE(s.marked(lit));
    EXPECT_FALSE(s.marked(1 - lit));
}

TEST(TeatDrag, PullingUpDoesNothing) {
    TeatScene s;
    const Vec2 start = s.beginDrag(0);
    // 20 percent upwards is far more than a stroke needs, so it is the direction that is refused.
    s.pull(start, -20);
    EXPECT_EQ(s.stretch(0), 0.0f);
    EXPECT_EQ(s.strokes(), 0u);
}

// A sideways pull bends the teat a little towards the finger (its stretch stays along y), and
// the release straightens it.
TEST(TeatDrag, ASidewaysPullBendsTheTeatTowardsTheFinger) {
    struct Case {
        float sideways;  // percent of the screen height, + to the right
        float degrees;   // the teat's turn about z (its tip towards +x for a positive turn)
    };
    const Case cases[] = {{0, 0}, {5, 4.5f}, {-5, -4.5f}, {40, 12}, {-40, -12}};
    for (const Case& c : cases) {
        TeatScene s;
        const Vec2 start = s.beginDrag(0);
        s.move(0, {start.x + 19.2f * c.sideways, start.y - 19.2f * 5});
        s.frame();
        const GameObject& teat = s.teats[0]->gameObject();
        EXPECT_NEAR(teat.localRotation().z, c.degrees, 0.01f) << c.sideways;
        EXPECT_GT(s.stretch(0), 0.2f) << c.sideways;
        EXPECT_EQ(teat.localScale().x, 1.0f) << c.sideways;
        s.up(0, {start.x + 19.2f * c.sideways, start.y - 19.2f * 5});
        s.frame();
        EXPECT_EQ(teat.localRotation().z, 0.0f) << c.sideways;
    }
}

TEST(TeatDrag, TheWorkingMachineBlocksDrags) {
    TeatScene s;
    machineScript& machine = s.engine.createObject("machine").addComponent<machineScript>();
    // The machine is running before the finger goes down, so the whole drag falls under the block.
    machine.isStarted = true;
    const Vec2 start = s.beginDrag(0);
    s.pull(start, 20);
    EXPECT_EQ(s.stretch(0), 0.0f);
    EXPECT_EQ(s.strokes(), 0u);
}

TEST(TeatHighlighter, TheRandomWayMovesTheHighlightToAnotherTeatAfterEachStroke) {
    TeatScene s(3);
    EXPECT_EQ(s.selector->actualDugs.size(), 3u);
    s.change->press();
    EXPECT_TRUE(s.selector->isDugRandomizer);
    EXPECT_EQ(s.change->getComponent<Image>()->picture(), "random.svg");
    std::set<DugController*> seen;
    for (int stroke = 0; stroke < 12; ++stroke) {
        DugController* lit = s.selector->ActualDug.get();
        ASSERT_NE(lit, nullptr);
        seen.insert(lit);
        int i = 0;
        // Turns the lit teat into its index. The loop ends because the selector collected its
        // teats from this scene.
        while (s.teats[static_cast<std::size_t>(i)] != lit)
            ++i;
        EXPECT_TRUE(s.marked(i));
        const int other = (i + 1) % 3;
        EXPECT_FALSE(s.marked(other));
        // The teat that is not lit ignores the drag.
        Vec2 start = s.beginDrag(other);
        // 10 percent would score on the lit teat, so an unchanged stroke count shows that the drag
        // was ignored.
        s.pull(start, 10);
        // The finger must be lifted before the next beginDrag, which uses the same pointer 0.
        s.up(0, start);
        s.frame();
        EXPECT_EQ(s.strokes(), static_cast<std::size_t>(stroke));

        start = s.beginDrag(i);
        s.pull(start, 5);
        EXPECT_EQ(s.strokes(), static_cast<std::size_t>(stroke + 1));
        EXPECT_NE(s.selector->ActualDug.get(), lit);  // never the same twice in a row
        EXPECT_FALSE(s.marked(i));
        // The rest of this drag no longer moves the teat it started on.
        const float stretched = s.stretch(i);
        // Going from 5 to 8 percent would raise the stretch from 0.25 to 0.4 if the teat still
        // followed the pointer.
        s.pull(start, 8);
        EXPECT_EQ(s.stretch(i), stretched);
        s.up(0, start);
        s.frame();
        EXPECT_EQ(s.stretch(i), 0.0f);  // release restores even after the highlight left
    }
    // Twelve strokes give the random choice ample room to reach all three teats.
    EXPECT_EQ(seen.size(), 3u);
}

TEST(TeatHighlighter, TheMarkerPulsesAndSwitchingOffHidesEveryMarker) {
    TeatScene s(2);
    s.change->press();
    DugController* lit = s.selector->ActualDug.get();
    ASSERT_NE(lit, nullptr);
    Image& marker = *lit->digVisualizeIMG;
    // The pulse starts at 0, peaks after 0.3 s and is back at 0 after 0.6 s, which makes one
    // period.
    EXPECT_EQ(marker.alpha(), 0.0f);
    s.wait(0.3f);
    EXPECT_NEAR(marker.alpha(), 1.0f, 0.02f);
    s.wait(0.3f);
    EXPECT_NEAR(marker.alpha(), 0.0f, 0.02f);
    s.wait(0.3f);
    EXPECT_NEAR(marker.alpha(), 1.0f, 0.05f);  // a second period

    s.change->press();
    EXPECT_FALSE(s.selector->isDugRandomizer);
    EXPECT_EQ(s.change->getComponent<Image>()->picture(), "free.svg");
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(s.marked(i));
    // The alpha was near 1 when the button was pressed. It must drop to 0 at once and stay there,
    // or the pulse would still be running on a hidden marker.
    EXPECT_EQ(marker.alpha(), 0.0f);
    s.wait(0.5f);
    EXPECT_EQ(marker.alpha(), 0.0f);
}

TEST(TeatHighlighter, ALoneTeatKeepsItsHighlight) {
    TeatScene s(1);
    s.change->press();
    // With one teat there is no other to pass the highlight to, so the stroke gives it back to the
    // same teat and restarts its pulse.
    ASSERT_EQ(s.selector->ActualDug.get(), s.teats[0]);
    const Vec2 start = s.beginDrag(0);
    s.pull(start, 5);
    EXPECT_EQ(s.strokes(), 1u);
    EXPECT_EQ(s.selector->ActualDug.get(), s.teats[0]);
    EXPECT_TRUE(s.marked(0));
    EXPECT_LT(s.teats[0]->digVisualizeIMG->alpha(), 0.2f);  // the pulse began again
    s.frames(17);                                           // with the stroke's own frame, 0.3 s
    EXPECT_NEAR(s.teats[0]->digVisualizeIMG->alpha(), 1.0f, 0.02f);
}

TEST(TeatHighlighter, TheElkHasNoChangeButton) {
    for (int animal : {1, 5}) {
        TeatScene s(2, animal);
        // The button's object is active for animal 1 and inactive for animal 5.
        EXPECT_EQ(s.change->gameObject().activeSelf(), animal != 5);
    }
}

TEST(TeatHighlighter, TheShownMachineLocksTheWay) {
    TeatScene s(2);
    machineScript& machine = s.engine.createObject("machine").addComponent<machineScript>();
    GameObject& body = s.engine.createObject("machineBody");
    // The body is active when created, and that alone keeps the way from changing: isStarted is
    // not set here. Once the body is hidden, the same press works.
    machine.machineObject = body;
    s.change->press();
    EXPECT_FALSE(s.selector->isDugRandomizer);
    body.setActive(false);
    s.change->press();
    EXPECT_TRUE(s.selector->isDugRandomizer);
}

}  // namespace
}  // namespace bw::test
