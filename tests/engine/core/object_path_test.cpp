/*
 * Checks how slash-separated paths are resolved, from the roots or from a given object, and how a
 * failed lookup explains itself. One tree is built for all tests, with repeated names, an inactive
 * branch and a survivor. Each table row goes through findPath() and then through the engine's or
 * object's own find method, which must give the same object.
 */
#include "engine/core/object_path.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "recorder.h"

namespace bw::test {
namespace {

// Two roots named Canvas (only the second leads on to Play), a root Game and a deeper Game, a
// name with a space, an inactive branch, and a survivor.
class ObjectPath : public ::testing::Test, public EngineFixture {
  public:
    ObjectPath() {
        GameObject& first = make("Canvas");
        make("Panel", &first);
        canvas = &make("Canvas");
        play = &make("Play", canvas);
        teat = &make("Teat", play);
        // Made before the root of the same name, so a search that simply took the first match in
        // creation order would return this one.
        make("Game", play);
        playButton = &make("Play Button", canvas);
        GameObject& hidden = make("Hidden", canvas);
        inside = &make("Inside", &hidden);
        // Inside keeps its own flag on and is inactive only through its parent.
        hidden.setActive(false);
        game = &make("Game");
        GameObject& overlay = make("AdOverlay");
        toast = &make("Toast", &overlay);
        // Moves the overlay out of the scene's roots, so lookups from the roots have to cover the
        // survivors' list as well.
        engine.dontDestroyOnLoad(overlay);
    }

    // Set by the constructor and owned by the engine; the tables name them through pointers to
    // members.
    GameObject *canvas, *play, *teat, *playButton, *inside, *game, *toast;
};

TEST_F(ObjectPath, FromTheRoots) {
    struct Case {
        const char* path;
        bool includeInactive;
        GameObject* ObjectPath::*expected;  // null member: not found
        const char* error;
    };
    const Case cases[] = {
        {"Canvas/Play/Teat", false, &ObjectPath::teat, ""},  // the second Canvas is tried too
        {"Teat", false, &ObjectPath::teat, ""},              // one name: any depth
        {"Game", false, &ObjectPath::game, ""},              // the root beats the deeper one
        {"/Game", false, &ObjectPath::game, ""},
        {"/Canvas/Play", false, &ObjectPath::play, ""},
        {"AdOverlay/Toast", false, &ObjectPath::toast, ""},  // survivors' roots count
        {"Canvas/Play Button", false, &ObjectPath::playButton, ""},
        {"Canvas/Hidden/Inside", true, &ObjectPath::inside, ""},
        {"Inside", true, &ObjectPath::inside, ""},
        {"/Teat", false, nullptr, "no active object 'Teat' at the root"},
        {"Play/Teat", false, nullptr, "no active object 'Play' at the root"},
        {"Canvas/play button", false, nullptr, "no active child 'play button' under 'Canvas'"},
        {"Canvas/Play/Nope", true, nullptr, "no child 'Nope' under 'Canvas/Play'"},
        {"Canvas/Hidden/Inside", false, nullptr, "no active child 'Hidden' under 'Canvas'"},
        {"Inside", false, nullptr, "no active object 'Inside'"},
        {"Canvas//Play", true, nullptr, "an empty name after 'Canvas'"},
        {"Canvas/", true, nullptr, "an empty name after 'Canvas'"},
        {"/", true, nullptr, "the path is empty"},
        {"", true, nullptr, "the path is empty"},
    };
    for (const Case& c : cases) {
        const PathLookup r = findPath(engine, c.path, c.includeInactive);
        // A null member pointer must not be applied to an object, so it is tested before ->* is
        // used.
        EXPECT_EQ(r.object, c.expected ? this->*c.expected : nullptr) << c.path;
        EXPECT_EQ(r.error, c.error) << c.path;
        EXPECT_EQ(engine.find(c.path, c.includeInactive), r.object) << "the same rules: " << c.path;
    }
}

TEST_F(ObjectPath, TheFailedStepAndWhatWasWalkedBeforeIt) {
    const PathLookup r = findPath(engine, "Canvas/Play/Teat/Tip", false);
    EXPECT_EQ(r.object, nullptr);
    // The first Canvas already fails at Play; the result describes the second, where the walk got
    // three steps further down before it stopped.
    EXPECT_EQ(r.walked, "Canvas/Play/Teat");
    EXPECT_EQ(r.failedStep, "Tip");
}

TEST_F(ObjectPath, FromAnObject) {
    struct Case {
        const char* path;
        GameObject* ObjectPath::*expected;
        const char* error;
    };
    // With several names each step looks at direct children only, so "Teat/Tip" fails at Teat,
    // although "Teat" alone is found deeper down. A leading slash is refused, because it asks for
    // the roots.
    const Case cases[] = {
        {"Play/Teat", &ObjectPath::teat, ""},
        {"Teat", &ObjectPath::teat, ""},  // one name: any depth under it
        {"Hidden/Inside", &ObjectPath::inside, ""},
        {"Teat/Tip", nullptr, "no child 'Teat' under 'Canvas'"},
        {"Play/Tip", nullptr, "no child 'Tip' under 'Canvas/Play'"},
        {"Game/Play", nullptr, "no child 'Game' under 'Canvas'"},
        {"AdOverlay", nullptr, "no object 'AdOverlay' inside 'Canvas'"},
        {"/Play", nullptr, "'/Play' starts at the roots, not at 'Canvas'"},
    };
    for (const Case& c : cases) {
        // Inactive objects are included here to match findChild(), which takes no such flag and
        // counts them too.
        const PathLookup r = findPath(*canvas, c.path, true);
        EXPECT_EQ(r.object, c.expected ? this->*c.expected : nullptr) << c.path;
        EXPECT_EQ(r.error, c.error) << c.path;
        EXPECT_EQ(canvas->findChild(c.path), r.object) << "the same rules: " << c.path;
    }
}

}  // namespace
}  // namespace bw::test
