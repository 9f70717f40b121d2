/*
 * Checks the order of component hooks by comparing a shared journal with an expected string. Tests
 * create objects through the fixture, attach recorders that note "tag.Hook", and step the engine
 * with frame(). take() returns the notes and clears them, so an expectation covers just what
 * happened since the previous take(). Moving or dropping a take() therefore changes what the next
 * one sees.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "recorder.h"

namespace bw::test {
namespace {

class Lifecycle : public ::testing::Test, public EngineFixture {};

TEST_F(Lifecycle, BuiltSceneWakesAfterTheWholeBuildThenStartsBeforeTheFirstUpdate) {
    // Waking is held back until the callback returns, so both "built" notes come first. It then
    // goes component by component: a gets Awake and OnEnable before b gets Awake.
    engine.build([&](Engine&) {
        GameObject& a = make("a");
        record(a, "a");
        journal.note("built-a");
        record(make("b", &a), "b");
        journal.note("built-b");
    });
    EXPECT_EQ(journal.take(), "built-a built-b a.Awake a.OnEnable b.Awake b.OnEnable");

    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "a.Start b.Start a.Update b.Update a.LateUpdate b.LateUpdate");
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "a.Update b.Update a.LateUpdate b.LateUpdate");
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateWakesAtOnceAndStartsNextFrame) {
    GameObject& host = make("host");
    Recorder& a = record(host, "a");
    a.onUpdate = [&](Recorder& self) {
        // The recorder raises updates before it runs this action, so 1 means the first Update.
        // Without the test, every frame would add another recorder.
        if (self.updates == 1) record(self.gameObject(), "late");
    };
    // Outside build() a component wakes as it is added, so this discards a.Awake and a.OnEnable.
    journal.take();

    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "a.Start a.Update late.Awake late.OnEnable a.LateUpdate");
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "late.Start a.Update late.Update a.LateUpdate late.LateUpdate");
}

TEST_F(Lifecycle, ComponentAddedDuringStartStartsNextFrame) {
    // The new component misses the round of Starts it was added in, and with it that frame's
    // Update and LateUpdate.
    record(make("host"), "a").onStart = [&](Recorder& self) { record(self.gameObject(), "n"); };
    journal.take();
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "a.Start n.Awake n.OnEnable a.Update a.LateUpdate");
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "n.Start a.Update n.Update a.LateUpdate n.LateUpdate");
}

TEST_F(Lifecycle, DestroyRunsOnDisableForTheWholeTreeThenOnDestroy) {
    GameObject& root = make("root");
    record(root, "r1");
    record(root, "r2");
    record(make("child", &root), "c");
    // Gets the Starts out of the way, so that the last expectation holds only updates and
    // teardown.
    engine.frame(0.1f);
    journal.take();

    // Destruction is deferred: started components still get a full Update and LateUpdate in the
    // coming frame before teardown.
    engine.destroy(root);
    EXPECT_EQ(journal.take(), "") << "nothing happens before the end of the frame";
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(),
              "r1.Update r2.Update c.Update r1.LateUpdate r2.LateUpdate c.LateUpdate "
              "r1.OnDisable r2.OnDisable c.OnDisable r1.OnDestroy r2.OnDestroy c.OnDestroy");
    EXPECT_EQ(engine.objectCount(), 0u);
    EXPECT_EQ(engine.componentCount(), 0u);
}

// Components of inactive objects sleep until the first activation (templates never wake).
TEST_F(Lifecycle, InactiveObjectsWakeOnFirstActivationOnly) {
    GameObject& sleeper = make("sleeper");
    // Must precede record(), because a component added to an active object would wake at once.
    sleeper.setActive(false);
    record(sleeper, "s");
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "");

    struct Step {
        bool active;
        const char* expected;
    };
    const Step steps[] = {
        {true, "s.Awake s.OnEnable"},
        {false, "s.OnDisable"},
        {true, "s.OnEnable"},
    };
    for (const Step& step : steps) {
        sleeper.setActive(step.active);
        EXPECT_EQ(journal.take(), step.expected) << "setActive(" << step.active << ")";
    }
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "s.Start s.Update s.LateUpdate");
}

TEST_F(Lifecycle, InactiveObjectOfABuiltSceneSleepsUntilShown) {
    GameObject* popup = nullptr;
    engine.build([&](Engine&) {
        popup = &make("popup");
        record(*popup, "p");
        // The component is already attached, but nothing wakes before the build ends, so
        // deactivating here is early enough.
        popup->setActive(false);
        record(make("shown"), "s");
    });
    EXPECT_EQ(journal.take(), "s.Awake s.OnEnable");
    engine.frame(0.1f);
    journal.take();
    popup->setActive(true);
    EXPECT_EQ(journal.take(), "p.Awake p.OnEnable");
    engine.frame(0.1f);
    // The popup woke later but was created first, and its hooks still run ahead of those of s.
    EXPECT_EQ(journal.take(), "p.Start p.Update s.Update p.LateUpdate s.LateUpdate");
}

TEST_F(Lifecycle, DisabledComponentIsAwakeButNeitherEnabledNorUpdated) {
    GameObject& host = make("host");
    Recorder& r = record(host, "r");
    // Awake and OnEnable have already run here; take() drops them together with the OnDisable.
    r.setEnabled(false);
    journal.take();
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "");

    r.setEnabled(true);
    EXPECT_EQ(journal.take(), "r.OnEnable");
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "r.Start r.Update r.LateUpdate");

    r.setEnabled(false);
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "r.OnDisable");
    EXPECT_FALSE(r.isActiveAndEnabled());
}

TEST_F(Lifecycle, DisabledAtCreationGetsAwakeWithoutOnEnable) {
    engine.build([&](Engine&) {
        GameObject& host = make("host");
        record(host, "r").setEnabled(false);
    });
    EXPECT_EQ(journal.take(), "r.Awake");
}

TEST_F(Lifecycle, ParentDeactivationReachesTheComponentsBelow) {
    GameObject& top = make("top");
    GameObject& mid = make("mid", &top);
    record(make("leaf", &mid), "leaf");
    journal.take();

    top.setActive(false);
    EXPECT_EQ(journal.take(), "leaf.OnDisable");
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "") << "no Start or Update below an inactive parent";
    top.setActive(true);
    EXPECT_EQ(journal.take(), "leaf.OnEnable");
}

TEST_F(Lifecycle, ObjectDestroyedInAwakeNeverStartsOrUpdates) {
    engine.build([&](Engine&) {
        Recorder& r = record(make("dup"), "dup");
        // Setting the action after record() works only inside build(), where Awake is still to
        // come.
        r.onAwake = [&](Recorder& self) { engine.destroy(self.gameObject()); };
    });
    EXPECT_EQ(journal.take(), "dup.Awake dup.OnEnable");
    // Unlike a started component, one destroyed before its Start gets no Start or Update in its
    // last frame.
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "dup.OnDisable dup.OnDestroy");
}

TEST_F(Lifecycle, EngineShutdownDestroysEverything) {
    // Declared outside the block because the engine's destructor still writes to it through the
    // recorders.
    Journal outer;
    {
        LogCapture capture;
        Log log(capture.sink());
        Engine local(log);
        local.createObject("a").addComponent<Recorder>(outer, "a");
        GameObject& kept = local.createObject("kept");
        kept.addComponent<Recorder>(outer, "k");
        // Surviving scene loads does not outlast the engine: k is torn down too, after a.
        local.dontDestroyOnLoad(kept);
        outer.take();
    }
    EXPECT_EQ(outer.take(), "a.OnDisable a.OnDestroy k.OnDisable k.OnDestroy");
}

}  // namespace
}  // namespace bw::test
