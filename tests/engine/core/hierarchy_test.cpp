/*
 * Checks the object tree: sibling order, activity inherited from ancestors, reparenting, and
 * lookups by name, path and type. The trees are built with make(), whose optional second argument
 * is the parent; without one the object becomes a scene root. Most expectations are compared as a
 * string of child names or as pointers to the objects made, and the journal shows which callbacks
 * a move in the tree sets off.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "recorder.h"

namespace bw::test {
namespace {

class Hierarchy : public ::testing::Test, public EngineFixture {
  protected:
    // Joins the child names without a separator, so a whole order can be compared as one short
    // string.
    static std::string order(const GameObject& parent) {
        std::string out;
        for (const GameObject* c : parent.children())
            out += c->name();
        return out;
    }
};

class Marker : public Component {
    BW_COMPONENT(Marker)
};
// Derived from Marker, so that lookups by C++ type, which accept derived classes, can be told
// apart from lookups by type name, which do not.
class SpecialMarker : public Marker {
    BW_COMPONENT(SpecialMarker)
};

TEST_F(Hierarchy, SiblingMovesShiftTheLaterChildren) {
    struct Case {
        const char* move;
        int op;  // -1 first, -2 last, otherwise the index
        const char* expected;
    };
    // The index counts places after the mover has been taken out: moving a to 2 leaves bcde and
    // inserts before d, giving bcade. Indexes out of range are clamped, so 99 means last and -7
    // means first.
    const Case cases[] = {
        {"d", -1, "dabce"}, {"b", -2, "acdeb"}, {"a", 2, "bcade"},  {"e", 1, "aebcd"},
        {"c", 2, "abcde"},  {"b", 99, "acdeb"}, {"d", -7, "dabce"},
    };
    for (const Case& c : cases) {
        GameObject& parent = make("parent");
        for (const char* name : {"a", "b", "c", "d", "e"})
            make(name, &parent);
        GameObject& mover = *parent.findChild(c.move);
        if (c.op == -1)
            mover.setAsFirstSibling();
        else if (c.op == -2)
            mover.setAsLastSibling();
        else
            mover.setSiblingIndex(c.op);
        EXPECT_EQ(order(parent), c.expected) << c.move << " to " << c.op;
        // Works because the names are single letters, so a position in the string equals a sibling
        // index.
        EXPECT_EQ(mover.siblingIndex(), static_cast<int>(order(parent).find(c.move)));
        // Removes the tree at once, so the next case starts without the old parent and its
        // children.
        engine.destroyImmediate(parent);
    }
}

// Copies of picture layers placed between fixed layers, back to front, the way a game screen
// builds its drawing order.
TEST_F(Hierarchy, CopiesSlotIntoPlaceAmongFixedLayers) {
    GameObject& menu = make("menu");
    for (const char* name : {"bucket", "bg", "top"})
        make(name, &menu);
    GameObject& templates = make("templates");
    // Only the parent is switched off. A copy placed under the active menu must not inherit that,
    // which the check in the loop confirms.
    templates.setActive(false);
    GameObject& body = make("body", &templates);
    GameObject& head = make("head", &templates);

    menu.findChild("bg")->setAsFirstSibling();
    // Index of the last layer placed, starting with bg at 0. The body copy goes to 1 and the head
    // copy to 2, each pushing bucket and top back by one.
    int at = 0;
    for (GameObject* layer : {&body, &head}) {
        GameObject& copy = engine.instantiate(*layer, &menu);
        copy.setSiblingIndex(++at);
        copy.setActive(true);
        EXPECT_TRUE(copy.activeInHierarchy());
    }
    // at is 2 by now, so bucket belongs at 3, right after the copies and before top.
    menu.findChild("bucket")->setSiblingIndex(at + 1);
    EXPECT_EQ(order(menu), "bgbodyheadbuckettop");
}

TEST_F(Hierarchy, RootsHaveSiblingOrderToo) {
    GameObject& a = make("a");
    GameObject& b = make("b");
    b.setAsFirstSibling();
    // An ASSERT, because the next line indexes the list and would read past its end if the roots
    // were missing.
    ASSERT_EQ(engine.sceneRoots().size(), 2u);
    EXPECT_EQ(engine.sceneRoots()[0], &b);
    EXPECT_EQ(a.siblingIndex(), 1);
}

TEST_F(Hierarchy, ActiveInHierarchyFollowsEveryAncestor) {
    GameObject& top = make("top");
    GameObject& mid = make("mid", &top);
    GameObject& leaf = make("leaf", &mid);
    struct Case {
        bool top, mid, leaf;
        bool leafInHierarchy;
    };
    const Case cases[] = {
        {true, true, true, true},   {false, true, true, false},  {true, false, true, false},
        {true, true, false, false}, {false, false, true, false},
    };
    for (const Case& c : cases) {
        // Each row sets all three flags, so the result does not depend on the row before, while
        // the objects still pass through real changes of state.
        top.setActive(c.top);
        mid.setActive(c.mid);
        leaf.setActive(c.leaf);
        // An object's own flag is kept as it was set, even while an ancestor is off.
        EXPECT_EQ(leaf.activeSelf(), c.leaf);
        EXPECT_EQ(leaf.activeInHierarchy(), c.leafInHierarchy) << c.top << c.mid << c.leaf;
        EXPECT_EQ(mid.activeInHierarchy(), c.top && c.mid);
    }
}

TEST_F(Hierarchy, MovingUnderAnInactiveParentDisablesAndBackEnables) {
    GameObject& hidden = make("hidden");
    hidden.setActive(false);
    GameObject& item = make("item");
    record(item, "i");
    journal.take();

    // The item's own flag does not change; moving it under an inactive parent is enough to call
    // OnDisable, and moving it out calls OnEnable.
    item.setParent(&hidden);
    EXPECT_FALSE(item.activeInHierarchy());
    EXPECT_EQ(journal.take(), "i.OnDisable");
    item.setParent(nullptr);
    EXPECT_TRUE(item.activeInHierarchy());
    EXPECT_EQ(journal.take(), "i.OnEnable");
    EXPECT_EQ(item.siblingIndex(), 1) << "back among the roots, last";
}

TEST_F(Hierarchy, ParentInsideItsOwnSubtreeIsRefused) {
    GameObject& a = make("a");
    GameObject& b = make("b", &a);
    b.setParent(&a);  // no change, no complaint
    a.setParent(&b);
    // The refused move changes nothing on either side: a stays a root and b stays its child.
    // Accepting it would close a loop that no walk up the parents could leave.
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("'a'"));
}

TEST_F(Hierarchy, FindByNameAndPath) {
    GameObject& menu = make("menu");
    GameObject& panel = make("panel", &menu);
    GameObject& button = make("button", &panel);
    GameObject& hiddenRoot = make("hiddenRoot");
    GameObject& hiddenButton = make("button", &hiddenRoot);
    hiddenRoot.setActive(false);
    // Puts the hidden tree in front, so a search that includes inactive objects meets its button
    // first, while one that does not must pass over it to the button in menu.
    hiddenRoot.setAsFirstSibling();

    struct Case {
        const char* query;
        bool includeInactive;
        const GameObject* expected;
    };
    const Case cases[] = {
        {"button", false, &button},
        {"button", true, &hiddenButton},
        {"menu/panel/button", false, &button},
        {"/menu/panel", false, &panel},
        {"panel/button", false, nullptr},  // paths start at a root
        {"hiddenRoot/button", false, nullptr},
        {"hiddenRoot/button", true, &hiddenButton},
        {"nothing", true, nullptr},
        {"", true, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine.find(c.query, c.includeInactive), c.expected)
            << c.query << " inactive:" << c.includeInactive;

    EXPECT_EQ(menu.findChild("panel/button"), &button);
    EXPECT_EQ(menu.findChild("button"), &button) << "a single name is found at any depth";
    EXPECT_EQ(hiddenRoot.findChild("button"), &hiddenButton) << "inactive children count";
}

TEST_F(Hierarchy, FindByTypeInCreationOrder) {
    GameObject& first = make("first");
    GameObject& hidden = make("hidden");
    GameObject& third = make("third");
    Marker& m1 = first.addComponent<Marker>();
    Marker& m2 = hidden.addComponent<SpecialMarker>();
    Marker& m3 = third.addComponent<Marker>();
    hidden.setActive(false);
    // In tree order the list would now read m3, m1, m2, so the results below can only come out
    // right in creation order.
    third.setAsFirstSibling();  // hierarchy order does not matter

    EXPECT_EQ(engine.findObjectOfType<Marker>(), &m1);
    EXPECT_EQ(engine.findObjectsOfType<Marker>(), (std::vector<Marker*>{&m1, &m3}));
    // m2 is a SpecialMarker, found here through its base class.
    EXPECT_EQ(engine.findObjectsOfType<Marker>(true), (std::vector<Marker*>{&m1, &m2, &m3}));
    EXPECT_EQ(engine.findObjectOfType<SpecialMarker>(), nullptr);
    EXPECT_EQ(engine.findObjectOfType<SpecialMarker>(true), &m2);

    EXPECT_EQ(engine.findObjectOfType("SpecialMarker", true), &m2);
    EXPECT_EQ(engine.findObjectOfType("SpecialMarker"), nullptr) << "its object is inactive";
    // Inactive objects are included, so m2 is left out only because its type name differs.
    EXPECT_EQ(engine.findObjectsOfType("Marker", true), (std::vector<Component*>{&m1, &m3}))
        << "by exact type name";
    EXPECT_EQ(engine.findObjectOfType("Nope", true), nullptr);
    EXPECT_EQ(m2.typeName(), "SpecialMarker");
}

TEST_F(Hierarchy, ComponentLookupsOnObjects) {
    GameObject& root = make("root");
    GameObject& mid = make("mid", &root);
    GameObject& leaf = make("leaf", &mid);
    Marker& onLeaf = leaf.addComponent<Marker>();
    Marker& onRoot = root.addComponent<SpecialMarker>();
    // Switches off the middle of the chain, which makes the leaf inactive too although its own
    // flag is on.
    mid.setActive(false);

    EXPECT_EQ(leaf.getComponent<Marker>(), &onLeaf);
    EXPECT_EQ(leaf.getComponent("Marker"), &onLeaf);
    EXPECT_EQ(leaf.getComponent<SpecialMarker>(), nullptr);
    // The search stops short of the leaf, since everything below mid is inactive; passing true
    // brings it back.
    EXPECT_EQ(root.getComponentsInChildren<Marker>(), (std::vector<Marker*>{&onRoot}));
    EXPECT_EQ(root.getComponentsInChildren<Marker>(true), (std::vector<Marker*>{&onRoot, &onLeaf}));
    // Going up needs no such flag: the component on the root is found from an inactive leaf, past
    // an inactive mid.
    EXPECT_EQ(leaf.getComponentInParent<SpecialMarker>(), &onRoot);
    EXPECT_EQ(mid.getComponentInChildren<Marker>(true), &onLeaf);
    EXPECT_TRUE(leaf.isChildOf(root));
    // An object counts as its own child here, so callers that need a strict descendant must rule
    // out equality themselves.
    EXPECT_TRUE(leaf.isChildOf(leaf));
    EXPECT_FALSE(root.isChildOf(leaf));
}

}  // namespace
}  // namespace bw::test
