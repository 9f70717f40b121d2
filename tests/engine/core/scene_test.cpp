/*
 * Checks how scenes replace each other and what outlives them. The fixture registers two scenes,
 * each building a marker and a keeper; the first keeper to wake enters itself in the Registry
 * service and survives, while later ones find it and destroy their own object. loadSceneNow() acts
 * on the spot, whereas loadScene() leaves a request that frame() carries out at its end. Tests
 * then read the journal, the root lists and the captured log.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "recorder.h"

namespace bw::test {
namespace {

// Where a survivor registers itself; an engine service instead of a class-wide field.
struct Registry {
    // Empty until the first keeper wakes; its truth value decides whether a newcomer is a copy.
    Ref<Component> keeper;
};

// Survives scene loads; a later copy destroys its own object.
class Keeper : public Component {
    BW_COMPONENT(Keeper)
    int visits = 0;
    bool duplicate = false;

  protected:
    // The early return keeps a copy from replacing the registered keeper or being marked as a
    // survivor. destroy() is deferred, so the recorder on the same object still gets Awake and
    // OnEnable before its teardown.
    void Awake() override {
        Registry& registry = *engine().services().get<Registry>();
        if (registry.keeper) {
            duplicate = true;
            engine().destroy(gameObject());
            return;
        }
        registry.keeper = Ref<Component>(this);
        // Marks the whole object, so the recorder beside the keeper survives as well.
        engine().dontDestroyOnLoad(gameObject());
    }
};

class Scenes : public ::testing::Test, public EngineFixture {
  protected:
    Registry registry;
    Scenes() {
        // Must come before any load, since Keeper::Awake dereferences the looked-up service
        // without testing it.
        engine.services().provide(registry);
        // Scene 0 and 1 both bring a keeper; each has a marker object of its own.
        for (int index : {0, 1}) {
            // The builder runs at load time, long after the loop has ended, so index is captured
            // by value.
            engine.scenes().add(index, "scene" + std::to_string(index), [this, index](Engine& e) {
                GameObject& marker = e.createObject("marker" + std::to_string(index));
                marker.addComponent<Recorder>(journal, "m" + std::to_string(index));
                GameObject& keeper = e.createObject("keeper");
                keeper.addComponent<Keeper>();
                keeper.addComponent<Recorder>(journal, "k" + std::to_string(index));
            });
        }
    }
};

TEST_F(Scenes, LoadTakesEffectAtTheEndOfTheFrame) {
    engine.scenes().loadSceneNow(0);
    EXPECT_EQ(engine.scenes().activeSceneIndex(), 0);
    EXPECT_EQ(engine.scenes().activeSceneName(), "scene0");
    EXPECT_EQ(journal.take(), "m0.Awake m0.OnEnable k0.Awake k0.OnEnable");

    GameObject* marker0 = engine.find("marker0");
    ASSERT_NE(marker0, nullptr);
    Recorder& m0 = *marker0->getComponent<Recorder>();
    // Taken before the load so that it can be tested afterwards, when the marker is gone.
    const Ref<GameObject> oldMarker = *marker0;
    m0.onUpdate = [&](Recorder&) {
        engine.scenes().loadScene(1);
        EXPECT_EQ(engine.scenes().activeSceneIndex(), 0) << "not before the frame ends";
    };
    engine.frame(0.1f);
    // The old frame finishes first, then m0 is torn down, scene 1 is built and woken, and the copy
    // k1 is removed, all within one frame() call. k0 gets no OnDisable.
    EXPECT_EQ(journal.take(),
              "m0.Start k0.Start m0.Update k0.Update m0.LateUpdate k0.LateUpdate "
              "m0.OnDisable m0.OnDestroy m1.Awake m1.OnEnable k1.Awake k1.OnEnable "
              "k1.OnDisable k1.OnDestroy");
    EXPECT_EQ(engine.scenes().activeSceneIndex(), 1);
    EXPECT_FALSE(oldMarker) << "objects of the old scene are gone";
    EXPECT_NE(engine.find("marker1"), nullptr);

    engine.frame(0.1f);
    // k0 started in scene 0, so m1 alone gets a Start.
    EXPECT_EQ(journal.take(), "m1.Start k0.Update m1.Update k0.LateUpdate m1.LateUpdate");
}

TEST_F(Scenes, SurvivorKeepsItsStateAndALaterCopyDestroysItself) {
    engine.scenes().loadSceneNow(0);
    // The cast holds because Keeper::Awake is the only code here that fills the reference.
    auto* first = static_cast<Keeper*>(registry.keeper.get());
    ASSERT_NE(first, nullptr);
    first->visits = 5;
    EXPECT_TRUE(first->gameObject().survivesSceneLoad());

    for (int round = 0; round < 2; ++round) {
        // Round 0 goes to scene 1 and round 1 back to scene 0, so the keeper also meets a copy
        // from its own scene.
        engine.scenes().loadScene(round % 2 == 0 ? 1 : 0);
        engine.frame(0.1f);
        EXPECT_EQ(registry.keeper.get(), first);
        EXPECT_EQ(first->visits, 5);
        EXPECT_EQ(engine.findObjectsOfType<Keeper>(true).size(), 1u)
            << "the newcomer destroyed its own object before the next frame";
        EXPECT_EQ(engine.survivorRoots().size(), 1u);
        EXPECT_EQ(engine.sceneRoots().size(), 1u) << "only the new scene's marker";
    }
}

TEST_F(Scenes, UnknownIndexLogsOneErrorAndChangesNothing) {
    engine.scenes().loadSceneNow(0);
    for (int bad : {7, -1}) {
        engine.scenes().loadScene(bad);
        engine.frame(0.1f);
        EXPECT_EQ(engine.scenes().activeSceneIndex(), 0);
        EXPECT_NE(engine.find("marker0"), nullptr);
    }
    engine.scenes().loadScene("nowhere");
    EXPECT_FALSE(engine.scenes().loadPending());
    // Two bad indices and one bad name, one error each.
    EXPECT_EQ(capture.count(LogLevel::Error), 3);
    EXPECT_TRUE(capture.contains("7"));
    EXPECT_TRUE(capture.contains("'nowhere'"));
}

TEST_F(Scenes, UnknownIndexWithAHandlerSaysTheGameEndsAndCallsIt) {
    engine.scenes().loadSceneNow(0);
    std::vector<int> missing;
    engine.scenes().setMissingSceneHandler([&](int index) { missing.push_back(index); });
    // No frame runs in this test, so request 1 stays pending while 42 is refused.
    engine.scenes().loadScene(1);  // known: no call
    engine.scenes().loadScene(42);
    EXPECT_EQ(missing, (std::vector<int>{42}));
    EXPECT_EQ(engine.scenes().pendingSceneIndex(), 1) << "the earlier request is kept";
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("There is no scene with build index 42; the game ends."));

    // Without a handler the refusal only logs, with a different ending, and missing keeps its one
    // entry.
    engine.scenes().setMissingSceneHandler(nullptr);
    engine.scenes().loadSceneNow(43);
    EXPECT_EQ(missing.size(), 1u);
    EXPECT_TRUE(capture.contains("43; the current scene stays."));
}

TEST_F(Scenes, LastRequestOfAFrameWinsAndListenersHearTheLoad) {
    std::vector<int> heard;
    engine.scenes().addLoadedListener([&](int index) { heard.push_back(index); });
    engine.scenes().loadSceneNow(0);
    // Replaced by the next request before the frame ends, so listeners hear 0 from loadSceneNow()
    // and then 1, not a second 0.
    engine.scenes().loadScene(0);
    engine.scenes().loadScene("scene1");
    EXPECT_EQ(engine.scenes().pendingSceneIndex(), 1);
    engine.frame(0.1f);
    EXPECT_EQ(heard, (std::vector<int>{0, 1}));
    EXPECT_EQ(engine.scenes().buildIndexOf("scene1"), 1);
}

TEST_F(Scenes, SurvivorSubtreeGoesAlongAndChildrenOfSurvivorsStay) {
    GameObject& holder = make("holder");
    GameObject& inner = make("inner", &holder);
    GameObject& looseChild = make("loose", &holder);
    engine.dontDestroyOnLoad(inner);  // made a root first
    EXPECT_EQ(inner.parent(), nullptr);
    looseChild.setParent(&inner);
    EXPECT_TRUE(looseChild.survivesSceneLoad()) << "children follow their new parent";

    engine.scenes().loadSceneNow(0);
    // holder was not built by a scene, yet it goes with the load because it is not a survivor. A
    // failed find gives an empty Ref.
    EXPECT_FALSE(Ref<GameObject>(engine.find("holder", true)));
    EXPECT_EQ(engine.find("inner/loose"), &looseChild);
}

}  // namespace
}  // namespace bw::test
