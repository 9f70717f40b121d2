/*
 * Checks when destroyed objects and components really go, in which order their callbacks run, and
 * what references to them read afterwards. Recorder components write each callback into a shared
 * journal; take() returns the text and empties it, so a test calls it first to drop the setup
 * entries. A plain destroy() only marks its target and the end of the next frame() carries it out,
 * while destroyImmediate() and destroyAll() act at once.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "recorder.h"

namespace bw::test {
namespace {

class Destroy : public ::testing::Test, public EngineFixture {};

TEST_F(Destroy, RefReadsNonNullUntilTheEndOfTheFrameThenNullForGood) {
    GameObject& doomed = make("doomed");
    Recorder& part = record(doomed, "d");
    const Ref<GameObject> ref = doomed;
    const Ref<Recorder> partRef = part;
    const ObjectId oldId = ref.id();
    const ObjectId partId = part.id();
    EXPECT_NE(oldId, partId) << "objects and components share one id space";

    // The request comes from inside Update, so the rest of this frame still runs with the object
    // present and only the checks after frame() see it gone.
    part.onUpdate = [&](Recorder&) {
        engine.destroy(ref);
        EXPECT_TRUE(ref) << "still there for the rest of the frame";
        EXPECT_TRUE(ref->destroyRequested());
    };
    engine.frame(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_TRUE(partRef == nullptr);
    EXPECT_TRUE(ref == Ref<GameObject>()) << "a dead ref equals the null ref";

    GameObject& newcomer = make("newcomer");  // takes the freed slot
    // The low 32 bits of an id name the slot. The full ids differ, so the difference lies in the
    // upper bits, and that is what keeps an old reference from matching the newcomer.
    EXPECT_EQ(newcomer.id() & 0xffffffffu, oldId & 0xffffffffu) << "same slot";
    EXPECT_NE(newcomer.id(), oldId);
    EXPECT_FALSE(ref) << "a new object in the same slot does not revive the ref";
    EXPECT_FALSE(partRef);
}

TEST_F(Destroy, FreedSlotsAreReusedUnderANewGeneration) {
    GameObject& first = make("first");
    const Ref<GameObject> ref = first;
    // The slot is free as soon as this returns, with no frame in between, so the next object made
    // can take it.
    engine.destroyImmediate(first);
    GameObject& second = make("second");
    EXPECT_EQ(second.id() & 0xffffffffu, ref.id() & 0xffffffffu) << "same slot";
    EXPECT_NE(second.id(), ref.id());
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(Ref<GameObject>(second).get(), &second);
}

TEST_F(Destroy, DestroyingAComponentLeavesItsObject) {
    GameObject& host = make("host");
    Recorder& a = record(host, "a");
    record(host, "b");
    engine.frame(0.1f);
    journal.take();
    engine.destroy(a);
    engine.frame(0.1f);
    // The component is marked before the frame but still gets its Update and LateUpdate; OnDisable
    // and OnDestroy follow once the frame's work is over.
    EXPECT_EQ(journal.take(),
              "a.Update b.Update a.LateUpdate b.LateUpdate a.OnDisable a.OnDestroy");
    EXPECT_EQ(host.components().size(), 1u);
    EXPECT_TRUE(Ref<GameObject>(host));
}

TEST_F(Destroy, AskingTwiceOrForNullDoesNothing) {
    GameObject& host = make("host");
    record(host, "h");
    journal.take();
    engine.destroy(host);
    engine.destroy(host);
    // A null reference is accepted and ignored, and the repeated request above adds no second pair
    // of callbacks.
    engine.destroy(Ref<GameObject>());
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "h.OnDisable h.OnDestroy");
}

TEST_F(Destroy, UpdatesThatDestroyOrCreateDuringTheLoopAreSafe) {
    GameObject& a = make("a");
    GameObject& b = make("b");
    GameObject& c = make("c");
    Recorder& ra = record(a, "a");
    record(b, "b");
    record(c, "c");
    engine.frame(0.1f);
    journal.take();

    ra.onUpdate = [&](Recorder& self) {
        // The first frame has already raised the count to 1, so the body runs in the second frame,
        // while the engine is walking the list that these calls change.
        if (self.updates != 2) return;
        engine.destroyImmediate(b);  // later in this very loop
        engine.instantiate(c);       // a newcomer: woken now, updated from the next frame
        engine.destroyImmediate(self.gameObject());
    };
    engine.frame(0.1f);
    // No b.Update and no a.LateUpdate appear, because both objects are gone before their turn. The
    // single c.Update belongs to the original; the copy has only been woken.
    EXPECT_EQ(journal.take(),
              "a.Update b.OnDisable b.OnDestroy c.Awake c.OnEnable a.OnDisable a.OnDestroy "
              "c.Update c.LateUpdate");
    engine.frame(0.1f);
    // The copy's Start comes before all updates of its first full frame, then original and copy
    // each update under the same label.
    EXPECT_EQ(journal.take(), "c.Start c.Update c.Update c.LateUpdate c.LateUpdate");
    EXPECT_EQ(engine.objectCount(), 2u);
}

TEST_F(Destroy, DestroyCallbacksThatDestroyMoreAreFollowedUntilDone) {
    GameObject& first = make("first");
    GameObject& second = make("second");
    record(second, "second");
    // This request arrives while the engine is already carrying out destroys, and the same frame()
    // call must still complete it.
    record(first, "first").onDestroy = [&](Recorder&) { engine.destroy(second); };
    journal.take();
    engine.destroy(first);
    engine.frame(0.1f);
    journal.take();
    EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(Destroy, DestroyAllTakesSceneAndSurvivorsAtOnceAndTheEngineGoesOn) {
    GameObject& scene = make("scene");
    scene.addComponent<Recorder>(journal, "s");
    GameObject& child = make("child", &scene);
    child.addComponent<Recorder>(journal, "c");
    GameObject& kept = make("kept");
    kept.addComponent<Recorder>(journal, "k");
    engine.dontDestroyOnLoad(kept);
    engine.frame(0.1f);
    const Ref<GameObject> ref(&child);
    engine.destroy(scene);  // pending: goes with the rest, once
    journal.take();

    engine.destroyAll();
    // The whole scene tree is disabled before any of it is destroyed, parent before child, and
    // survivors follow the scene. The scene appears once although its destroy was already pending.
    EXPECT_EQ(journal.take(),
              "s.OnDisable c.OnDisable s.OnDestroy c.OnDestroy k.OnDisable "
              "k.OnDestroy");
    EXPECT_FALSE(ref);
    EXPECT_TRUE(engine.sceneRoots().empty());
    EXPECT_TRUE(engine.survivorRoots().empty());

    engine.frame(0.1f);  // nothing left from the pending destroy
    EXPECT_EQ(journal.take(), "");
    make("after").addComponent<Recorder>(journal, "a");
    EXPECT_EQ(journal.take(), "a.Awake a.OnEnable");
}

TEST_F(Destroy, RefConversions) {
    GameObject& host = make("host");
    Recorder& r = record(host, "r");
    const Ref<Recorder> typed = r;
    // The upcast needs no request, whereas going back down takes as<>(), which checks the real
    // type and gives null on a mismatch.
    const Ref<Component> base = typed;  // upcast
    EXPECT_EQ(base.get(), &r);
    EXPECT_EQ(base.as<Recorder>().get(), &r);
    EXPECT_TRUE(base == typed);
    EXPECT_TRUE(typed == &r);
    struct Other : Component {
        BW_COMPONENT(Other)
    };
    EXPECT_FALSE(base.as<Other>());
    EXPECT_FALSE(Ref<Recorder>() == typed);
    EXPECT_EQ(Ref<GameObject>().id(), 0u);
}

}  // namespace
}  // namespace bw::test
