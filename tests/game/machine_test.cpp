#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "game/popups.h"
#include "milking_scene.h"

namespace bw::test {
namespace {

// Adds the machine and one teat to the milking scene. The pointers are set in the constructor and
// refer to objects that belong to the engine.
struct MachineScene : MilkingScene {
    machineScript* machine = nullptr;
    Button* button = nullptr;
    GameObject* badge = nullptr;
    GameObject* body = nullptr;
    std::vector<Image*> parts;
    DugController* teat = nullptr;

    explicit MachineScene(bool unlocked, type_game mode = type_game::statical) {
        // Stored before the components exist, so they find it when they start. Without the entry
        // the machine is locked.
        if (unlocked) prefs.setString("machine", "False");
        Manager& m = makeManager(mode);
        GameObject& b = box("machineButton", root, {400, -800}, {100, 100});
        b.addComponent<Image>();
        button = &b.addComponent<Button>();
        badge = &box("lock", b, {}, {20, 20});
        // Button and badge are handed to the manager, while the body and the parts belong to the
        // machine's own fields.
        m.machineButton = *button;
        m.lockMachineObject = *badge;

        GameObject& t = box("teat", root, {0, 0}, {200, 400});
        t.addComponent<Image>();
        teat = &t.addComponent<DugController>();

        body = &box("machineBody", root, {0, 300}, {400, 400});
        body->setActive(false);
        GameObject& holder = engine.createObject("machine");
        machine = &holder.addComponent<machineScript>();
        machine->machineObject = *body;
        for (int i = 0; i < 2; ++i) {
            GameObject& part = box("part" + std::to_string(i), *body, {}, {100, 100});
            parts.push_back(&part.addComponent<Image>());
            // The flag is true for the second part alone, the one that is mirrored below.
            machine->detals.push_back({i == 1, part.ref()});
        }
        machine->detals.push_back({});  // an empty entry is skipped
        parts[1]->gameObject().setLocalScale({-1, 1, 1});
        // Runs the start of the components, so a test begins with a scene that is ready for a
        // press.
        frame();
    }
    float fill() const { return bucket->fillAmount(); }
};

TEST(Machine, LockedItShowsTheBadgeAndAsksInsteadOfStarting) {
    MachineScene s(false);
    GameObject& question = s.engine.createObject("question");
    question.setActive(false);
    popup& ask = s.engine.createObject("popup").addComponent<popup>();
    ask.StatObj = question;
    // Lets the popup start before the button is pressed.
    s.frame();
    EXPECT_TRUE(s.badge->activeSelf());
    s.button->press();
    EXPECT_TRUE(question.activeSelf());
    EXPECT_FALSE(s.body->activeSelf());
    // Far longer than the 0.2 s fade, so a start that was merely delayed would show up here.
    s.wait(1);
    EXPECT_FALSE(s.machine->isStarted);
    EXPECT_EQ(s.fill(), 0.0f);
}

TEST(Machine, TheStoredUnlockHidesTheBadge) {
    MachineScene s(false);
    s.prefs.setString("machine", "False");
    s.machine->Unlock();
    EXPECT_FALSE(s.badge->activeSelf());
    // Here the value is stored before the machine starts, as after a restart, and the badge is
    // gone without a call to Unlock().
    MachineScene restarted(true);
    EXPECT_FALSE(restarted.badge->activeSelf());
    EXPECT_FALSE(restarted.machine->isLock);
}

TEST(Machine, APressFadesThePartsInAndStrokesEveryStep) {
    MachineScene s(true);
    for (Image* p : s.parts)
        EXPECT_EQ(p->alpha(), 0.0f);
    s.button->press();
    EXPECT_TRUE(s.body->activeSelf());
    // The fade takes 0.2 s, which is 12 frames; after 11 the machine must still be waiting.
    s.frames(11);
    EXPECT_FALSE(s.machine->isStarted);
    EXPECT_EQ(s.fill(), 0.0f);
    s.frames(1);  // 0.2 s: the first part is in, the first stroke follows at once
    EXPECT_TRUE(s.machine->isStarted);
    EXPECT_EQ(s.parts[0]->alpha(), 1.0f);
    EXPECT_TRUE(s.sounds->IsPlaying("m_idle"));
    EXPECT_TRUE(s.sounds->IsPlaying("m2"));
    // 13 frames are enough for the fill tween of one stroke, worth 0.02, and still fall short of
    // the 18 frames between strokes.
    s.frames(13);
    EXPECT_NEAR(s.fill(), 0.02f, 1e-5f);
    EXPECT_TRUE(s.manager->milks.empty());  // no splash from the machine
    s.frames(5);                            // 0.3 s after the first: the second
    EXPECT_GT(s.fill(), 0.02f);
    // About 3.3 s now lie between the first stroke and the check. Strokes at 0, 0.3 and so on up
    // to 3.3 s make twelve, and the tolerance covers one that is still filling.
    s.wait(3);
    // About one stroke every 0.3 s (a stroke's tween may still run).
    EXPECT_NEAR(s.fill(), 0.02f * 12, 0.021f);
    EXPECT_TRUE(s.engine.tweens().isTweening(s.teat->gameObject().id()));  // the teats shake
}

// The frames on which a shaking object comes back to rest (the first of each run of frames at
// rest: an eased loop ends slowly), counted from now.
std::vector<int> restFrames(MachineScene& s, GameObject& shaken, Vec3 rest, int frames) {
    std::vector<int> out;
    bool wasAtRest = true;
    for (int i = 1; i <= frames; ++i) {
        s.frame();
        const Vec3 d = shaken.localScale() - rest;
        const bool atRest = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < 5e-4f;
        if (atRest && !wasAtRest) out.push_back(i);
        wasAtRest = atRest;
    }
    return out;
}

// The shaking parts and the teats shake in loops of twice the step time, each loop ending at
// rest; the parts the table does not mark stay still.
TEST(Machine, PartsMarkedToShakeAndTheTeatsShakeInLoopsOfTwoSteps) {
    for (const float step : {0.3f, 0.25f}) {
        SCOPED_TRACE(step);
        MachineScene s(true);
        s.machine->stepTime = step;
        s.button->press();
        s.frames(12);
        ASSERT_TRUE(s.machine->isStarted);
        EXPECT_FALSE(s.engine.tweens().isTweening(s.parts[0]->gameObject().id()));
        ASSERT_TRUE(s.engine.tweens().isTweening(s.parts[1]->gameObject().id()));
        const int loopFrames = static_cast<int>(std::lround(2 * step * 60));
        const std::pair<GameObject*, Vec3> shaking[] = {
            {&s.parts[1]->gameObject(), {-1, 1, 1}},  // mirrored
            {&s.teat->gameObject(), {1, 1, 1}}};
        for (const auto& [shaken, rest] : shaking) {
            SCOPED_TRACE(shaken->name());
            const auto rests = restFrames(s, *shaken, rest, 150);
            ASSERT_GE(rests.size(), 3u);
            for (std::size_t i = 1; i < rests.size(); ++i)
                EXPECT_EQ(rests[i] - rests[i - 1], loopFrames);
        }
        EXPECT_EQ(s.parts[0]->gameObject().localScale(), (Vec3{1, 1, 1}));
    }
}

TEST(Machine, StoppingResetsTheTeatsAndFadesTheParts) {
    MachineScene s(true);
    s.button->press();
    s.wait(1);
    ASSERT_TRUE(s.machine->isStarted);
    // The second press stops the routine at once, without a frame in between; the body stays
    // active until its parts have faded out.
    s.button->press();
    EXPECT_FALSE(s.machine->isStarted);
    EXPECT_FALSE(s.sounds->IsPlaying("m_idle"));
    EXPECT_EQ(s.teat->gameObject().localScale(), (Vec3{1, 1, 1}));
    EXPECT_FALSE(s.engine.tweens().isTweening(s.teat->gameObject().id()));
    EXPECT_EQ(s.parts[1]->gameObject().localScale(), (Vec3{-1, 1, 1}));  // still mirrored
    EXPECT_TRUE(s.body->activeSelf());
    const float fill = s.fill();
    s.frames(13);
    EXPECT_FALSE(s.body->activeSelf());
    EXPECT_EQ(s.parts[0]->alpha(), 0.0f);
    s.wait(1);
    // A stroke already under way may still finish its tween, hence the margin of one stroke.
    EXPECT_NEAR(s.fill(), fill, 0.02f);  // no more strokes
    EXPECT_EQ(s.fill(), s.bucket->fillAmount());
    s.machine->ExtrimStop();  // idle: nothing happens
    EXPECT_FALSE(s.body->activeSelf());
}

TEST(Machine, APressDuringTheFadeInStartsItOnce) {
    MachineScene s(true);
    s.button->press();
    s.frames(6);
    // A press before the machine has started does not cancel it but begins the fade anew. Twelve
    // frames after the first press only six count, and the seven that follow bring it to 13, past
    // the 12 needed.
    s.button->press();
    s.frames(6);
    EXPECT_FALSE(s.machine->isStarted);  // the fade began again
    s.frames(7);
    EXPECT_TRUE(s.machine->isStarted);
    s.wait(0.6f);
    // One routine: two or three strokes in 0.7 s, not twice as many.
    EXPECT_LE(s.fill(), 0.061f);
}

TEST(Machine, TheEndOfAFreeGameStopsIt) {
    MachineScene s(true);
    s.bucket->setFillAmount(0.98f);
    s.button->press();
    s.wait(1);
    EXPECT_FALSE(s.machine->isStarted);
    s.wait(BucketBrim::kSeconds);  // the full bucket brims over first
    EXPECT_FLOAT_EQ(s.fill(), Manager::kFillAfterFreeGame);
}

TEST(Machine, ItStartsSwitchesTheRandomWayOff) {
    MachineScene s(true);
    DugsModeSelection& selection =
        s.engine.createObject("selection").addComponent<DugsModeSelection>();
    selection.actualDugs = {s.teat};
    // Turns the random way on first, so that the press has something to switch off; it does so at
    // once, before the fade has run.
    selection.StartVisualize();
    ASSERT_TRUE(selection.isDugRandomizer);
    s.button->press();
    EXPECT_FALSE(selection.isDugRandomizer);
}

}  // namespace
}  // namespace bw::test
