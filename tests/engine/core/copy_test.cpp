/*
 * Checks what engine.instantiate makes of a template: refs into the copied subtree lead to the
 * copied counterparts, while refs to anything else stay as they were. Part, Wiring and Unique are
 * the sample components, from plain data through refs of many shapes to something that cannot be
 * copied. The tests build a small tree, copy it and compare both sides, using the journal for wake
 * order and the captured log for errors. The last part runs two visitors, Dump and SetText, over
 * the same visit method to show that one field list serves both reading and editing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "recorder.h"

namespace bw::test {
namespace {

// Has no visit of its own, yet the tests expect its value in the copy, so a plain field is carried
// over without being listed.
class Part : public Component {
    BW_COMPONENT(Part)
    int value = 0;
};

enum class Flavour { Plain, Berry, Candy };

// A layer as a content table lists it: a record with a ref inside.
struct Layer {
    Ref<GameObject> obj;
    bool behind = false;
    // Lets a visitor reach the ref inside a record, so a list of layers can be walked down to each
    // obj.
    void visit(FieldVisitor& v) {
        v.field("obj", obj);
        v.field("behind", behind);
    }
};

// Holds one ref of every shape that must be remapped or kept.
class Wiring : public Component {
    BW_COMPONENT(Wiring)
    Ref<GameObject> self, child, outside;
    Ref<Part> partInside, partOutside;
    std::vector<Ref<GameObject>> list;
    std::vector<Layer> layers;
    std::string label = "x";
    Flavour flavour = Flavour::Berry;
    float speed = 1.5f;
    struct Picture {
        std::string file;
    } picture{"cow.svg"};

    // Passes every field by reference, so a visitor can change it as well as read it. Dump and
    // SetText see only what is named here, and the order of the calls is the order of the dump.
    void visit(FieldVisitor& v) override {
        v.field("self", self);
        v.field("child", child);
        v.field("outside", outside);
        v.field("partInside", partInside);
        v.field("partOutside", partOutside);
        v.field("list", list);
        v.field("layers", layers);
        v.field("label", label);
        // The names must stand in the order of the enum's values: Berry is value 1 and reads as
        // the second name. A new flavour needs its name at the same place in this list.
        v.field("flavour", flavour, {"Plain", "Berry", "Candy"});
        v.field("speed", speed);
        // The picture is a struct, so it is shown as text through a getter and a setter. The
        // setter refuses an empty text by returning false and leaves the old file name in place;
        // SetText passes that result on in ok.
        v.textField(
            "picture", [this] { return picture.file; },
            [this](std::string_view text) {
                if (text.empty()) return false;
                picture.file = std::string(text);
                return true;
            });
    }
};

// Owns a resource it cannot share, so it cannot be copied.
class Unique : public Component {
    // The unique_ptr member removes the copy constructor, which is what makes this component
    // uncopyable.
    BW_COMPONENT(Unique)
    std::unique_ptr<int> resource = std::make_unique<int>(1);
};

// Google Test builds a new fixture for each test, so objects, journal entries and log lines never
// carry over from one test to the next.
class Copies : public ::testing::Test, public EngineFixture {};

TEST_F(Copies, RefsInsideTheSubtreeAreRemappedAndRefsOutsideKept) {
    GameObject& scenery = make("scenery");
    Part& outsidePart = scenery.addComponent<Part>();
    GameObject& tmpl = make("template");
    // Set before the copy is made, so that the last check can tell whether the flag was carried
    // over.
    tmpl.setActive(false);
    GameObject& child = make("child", &tmpl);
    Part& insidePart = child.addComponent<Part>();
    insidePart.value = 42;
    Wiring& w = tmpl.addComponent<Wiring>();
    w.self = tmpl;
    w.child = child;
    w.outside = scenery;
    w.partInside = insidePart;
    w.partOutside = outsidePart;
    // Each list mixes one ref into the subtree with one ref out of it, so remapping all entries or
    // none of them would fail.
    w.list = {child, scenery};
    w.layers = {{child, true}, {scenery, false}};

    GameObject& holder = make("holder");
    GameObject& copy = engine.instantiate(tmpl, &holder);
    ASSERT_EQ(copy.childCount(), 1u);
    GameObject& copyChild = copy.child(0);
    Wiring& cw = *copy.getComponent<Wiring>();

    EXPECT_EQ(cw.self.get(), &copy);
    EXPECT_EQ(cw.child.get(), &copyChild);
    EXPECT_EQ(cw.outside.get(), &scenery);
    EXPECT_EQ(cw.partInside.get(), copyChild.getComponent<Part>());
    EXPECT_EQ(cw.partInside->value, 42) << "fields are copied";
    EXPECT_EQ(cw.partOutside.get(), &outsidePart);
    EXPECT_EQ(cw.list[0].get(), &copyChild);
    EXPECT_EQ(cw.list[1].get(), &scenery);
    EXPECT_EQ(cw.layers[0].obj.get(), &copyChild);
    EXPECT_TRUE(cw.layers[0].behind);
    EXPECT_EQ(cw.layers[1].obj.get(), &scenery);
    EXPECT_EQ(w.child.get(), &child) << "the template is untouched";

    EXPECT_EQ(copy.name(), "template");
    EXPECT_EQ(copyChild.name(), "child");
    EXPECT_EQ(copy.parent(), &holder);
    EXPECT_FALSE(copy.activeSelf()) << "copies keep the template's active flag";
}

TEST_F(Copies, CopyKeepsTheTemplatesLocalPlacementUnderTheNewParent) {
    GameObject& tmpl = make("layer");
    tmpl.setLocalPosition({3, 4, 0});
    tmpl.setLocalRotation({0, 0, 15});
    tmpl.setLocalScale({2, 2, 1});
    GameObject& menu = make("menu");
    // The menu is moved, turned and scaled so that local and world values differ; under a parent
    // left at its defaults the calls below could not be told apart.
    menu.setLocalPosition({100, 50, 0});
    menu.setLocalRotation({0, 0, 90});
    menu.setLocalScale({0.5f, 0.5f, 1});
    make("existing", &menu);

    GameObject& copy = engine.instantiate(tmpl, &menu);
    // The numbers stay those of the template, so on screen the copy moves, turns and shrinks with
    // the menu.
    EXPECT_EQ(copy.localPosition(), Vec3(3, 4, 0));
    EXPECT_EQ(copy.localRotation(), Vec3(0, 0, 15));
    EXPECT_EQ(copy.localScale(), Vec3(2, 2, 1));
    EXPECT_EQ(copy.siblingIndex(), 1) << "last child";

    // With true the world placement is kept instead. The menu halves everything below it, so the
    // copy's local scale has to become 4 for its world scale to stay 2.
    GameObject& inWorld = engine.instantiate(tmpl, &menu, true);
    EXPECT_EQ(inWorld.position(), tmpl.position());
    EXPECT_EQ(inWorld.rotation(), tmpl.rotation());
    EXPECT_EQ(inWorld.lossyScale(), tmpl.lossyScale());

    // The position and rotation given here are world values, although a parent is passed too.
    GameObject& placed = engine.instantiate(tmpl, Vec3{7, 8, 0}, Vec3{0, 0, 180}, &menu);
    EXPECT_EQ(placed.position(), Vec3(7, 8, 0));
    EXPECT_EQ(placed.rotation(), Vec3(0, 0, 180));
}

TEST_F(Copies, RectTransformValuesAreCopied) {
    GameObject& canvas = make("canvas");
    canvas.addRectTransform().setSizeDelta({400, 800});
    GameObject& tmpl = make("button", &canvas);
    RectTransform& r = tmpl.addRectTransform();
    // The anchors span the parent's full width, so the width is the parent's plus the size delta:
    // 400 - 20 = 380 on this canvas.
    r.setAnchors({0, 1}, {1, 1});
    r.setPivot({0.5f, 1});
    r.setSizeDelta({-20, 80});
    r.setAnchoredPosition({0, -10});

    GameObject& copy = engine.instantiate(tmpl, &canvas);
    const RectTransform* c = copy.rectTransform();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, &r);
    EXPECT_EQ(c->rectInParent(), r.rectInParent());
    // Widening the canvas to 600 must give the copy 600 - 20 = 580, which fails if the copy holds
    // a fixed width.
    canvas.rectTransform()->setSizeDelta({600, 800});
    EXPECT_EQ(c->size().x, 580) << "the copy lays out from its own parent";
}

TEST_F(Copies, ActiveCopiesWakeAtOnceInTreeOrder) {
    GameObject& tmpl = make("tmpl");
    tmpl.setActive(false);
    record(tmpl, "root");
    record(make("kid", &tmpl), "kid");
    EXPECT_EQ(journal.take(), "") << "templates never wake";

    // The copy takes over the inactive flag, so nothing wakes until setActive. Then each object
    // gets Awake and OnEnable before its child gets either.
    GameObject& copy = engine.instantiate(tmpl);
    EXPECT_EQ(journal.take(), "");
    copy.setActive(true);
    EXPECT_EQ(journal.take(), "root.Awake root.OnEnable kid.Awake kid.OnEnable");

    tmpl.setActive(true);
    // Drops the entries of the template's own waking, so the next check sees only those of the new
    // copy.
    journal.take();
    engine.instantiate(tmpl);
    EXPECT_EQ(journal.take(), "root.Awake root.OnEnable kid.Awake kid.OnEnable");
}

TEST_F(Copies, CopyIntoItsOwnSubtreeCopiesTheSubtreeAsItWas) {
    GameObject& tree = make("tree");
    GameObject& branch = make("branch", &tree);
    make("leaf", &branch);

    // The target lies inside the tree being copied. The children must be settled before the copy
    // is attached, or the copy would meet itself and go on without end.
    GameObject& intoSelf = engine.instantiate(tree, &tree);
    EXPECT_EQ(intoSelf.parent(), &tree);
    ASSERT_EQ(tree.childCount(), 2u);
    ASSERT_EQ(intoSelf.childCount(), 1u) << "the copy holds only the original branch";
    EXPECT_EQ(intoSelf.child(0).name(), "branch");
    EXPECT_EQ(intoSelf.child(0).childCount(), 1u);

    const std::size_t before = engine.objectCount();
    // Here the copy goes under the leaf, the deepest object of the copied branch. The new leaf
    // must still come out childless, although the old one now has a child.
    GameObject& intoBranch = engine.instantiate(branch, &branch.child(0));
    EXPECT_EQ(engine.objectCount(), before + 2) << "branch and leaf, once each";
    EXPECT_EQ(intoBranch.childCount(), 1u);
    EXPECT_EQ(intoBranch.child(0).childCount(), 0u);
}

TEST_F(Copies, ComponentCopyGivesTheCounterpart) {
    GameObject& tmpl = make("tmpl");
    tmpl.addComponent<Part>().value = 1;
    Part& second = tmpl.addComponent<Part>();
    second.value = 2;
    // Copying a component copies its whole object and returns the component in the same place.
    // With two parts of one type, the value 2 shows that the second was found and not simply the
    // first. Without a parent the new object becomes the last root.
    Part& copy = engine.instantiate(second);
    EXPECT_NE(&copy, &second);
    EXPECT_EQ(copy.value, 2);
    EXPECT_EQ(&copy.gameObject(), engine.sceneRoots().back());
}

TEST_F(Copies, UncopyableComponentIsLeftOutWithOneError) {
    GameObject& tmpl = make("holder");
    tmpl.addComponent<Unique>();
    tmpl.addComponent<Part>();
    // The copy goes on past the component it has to leave out, so the Part added after it still
    // arrives. The error names both the type and the object.
    GameObject& copy = engine.instantiate(tmpl);
    EXPECT_EQ(copy.getComponent<Unique>(), nullptr);
    EXPECT_NE(copy.getComponent<Part>(), nullptr);
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("Unique"));
    EXPECT_TRUE(capture.contains("'holder'"));
}

// Lists every field as name=value text, the way an inspector dump would.
class Dump final : public FieldVisitor {
  public:
    std::string out;

  protected:
    void put(std::string_view name, const std::string& value) {
        // Puts a space before every entry but the first. Elements of a list come without a name
        // and are shown as "-".
        out += (out.empty() ? "" : " ") + std::string(name.empty() ? "-" : name) + "=" + value;
    }
    void onBool(std::string_view n, bool& v) override { put(n, v ? "true" : "false"); }
    // Cuts the text to three characters: 1.5 becomes "1.500000" and then "1.5".
    void onFloat(std::string_view n, float& v) override { put(n, std::to_string(v).substr(0, 3)); }
    void onString(std::string_view n, std::string& v) override { put(n, v); }
    void onText(std::string_view n, TextField& v) override { put(n, v.get()); }
    void onObjectRef(std::string_view n, RefBase& r) override {
        // The cast is unchecked and relies on this callback being used for refs to game objects
        // only.
        auto* o = static_cast<GameObject*>(r.getObject());
        put(n, o ? o->name() : "null");
    }
    void onComponentRef(std::string_view n, RefBase& r, std::string_view type) override {
        put(n, std::string(type) + (r.getObject() ? "" : ":null"));
    }
    void onList(std::string_view n, ListField& list) override {
        put(n, "[" + std::to_string(list.size()) + "]");
        // The base method walks the elements; without this call the dump would show just the size.
        // A record in a list then adds its own fields, as in "layers=[1] obj=a behind=true".
        FieldVisitor::onList(n, list);
    }
};

// Sets a field from text, as the automation runner would.
class SetText final : public FieldVisitor {
  public:
    SetText(std::string_view field, std::string_view text) : field_(field), text_(text) {}
    bool ok = false;

  protected:
    void onText(std::string_view n, TextField& v) override {
        // ok stays false both when no text field has this name and when the field refuses the
        // text.
        if (n == field_) ok = v.set(text_);
    }

  private:
    // Views only, so the texts passed in must outlive the visitor; the tests pass literals.
    std::string_view field_, text_;
};

TEST_F(Copies, OneVisitServesDumpsAndTextEdits) {
    GameObject& a = make("a");
    Wiring& w = a.addComponent<Wiring>();
    w.self = a;
    w.list = {a};
    w.layers = {{a, true}};
    Dump dump;
    w.visit(dump);
    EXPECT_EQ(dump.out,
              "self=a child=null outside=null partInside=Part:null partOutside=Part:null "
              "list=[1] -=a layers=[1] obj=a behind=true label=x flavour=Berry speed=1.5 "
              "picture=cow.svg");

    // An enum field also arrives as a text field, so it can be set by name.
    SetText good("flavour", "Candy");
    w.visit(good);
    EXPECT_TRUE(good.ok);
    EXPECT_EQ(w.flavour, Flavour::Candy);
    // A name outside the list is refused, and the field keeps Candy from the edit before.
    SetText bad("flavour", "Lemon");
    w.visit(bad);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(w.flavour, Flavour::Candy);
    SetText picture("picture", "goat.svg");
    w.visit(picture);
    EXPECT_TRUE(picture.ok);
    EXPECT_EQ(w.picture.file, "goat.svg");
}

}  // namespace
}  // namespace bw::test
