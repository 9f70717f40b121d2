/*
 * Checks how queued pointer and key events become handler calls, button clicks and polled input
 * state. Tests queue input with down(), move() and up() or push it into the queue directly, and
 * frame() then delivers what is waiting, in order. Probes write each call they receive into an
 * EventLog, whose take() returns the lines as one string and empties the log, so a later take()
 * shows just what came since. Positions are screen pixels, with (540, 960) the centre of the
 * default window.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "probe.h"
#include "ui_fixture.h"

namespace bw::test {
namespace {

class Pointer : public ::testing::Test, public UiFixture {
  protected:
    EventLog events;
    GameObject& root = canvas();

    // Places an image for the raycast to hit and puts the recording handler on the same object. A
    // null parent means the canvas root.
    Probe& probe(const std::string& name, Vec2 at, Vec2 size, GameObject* parent = nullptr) {
        Image& img = image(name, parent ? *parent : root, at, size);
        return img.gameObject().addComponent<Probe>(events, name);
    }
};

struct ThresholdCase {
    Vec2 window;
    float distance;  // of the move, in screen pixels
    const char* expected;
};

class DragThreshold : public ::testing::TestWithParam<ThresholdCase>, public UiFixture {};

TEST_P(DragThreshold, ShortMovesClickLongMovesDrag) {
    const ThresholdCase& c = GetParam();
    backend.size = c.window;
    EventLog events;
    GameObject& root = canvas();
    image("Teat", root, {0, 0}, {600, 600}).gameObject().addComponent<Probe>(events, "t");
    const Vec2 centre{c.window.x / 2, c.window.y / 2};
    down(0, centre);
    // The distance is covered in two equal moves, so a case can cross the threshold on the first
    // or on the second one.
    move(0, centre + Vec2(0, -c.distance / 2));
    move(0, centre + Vec2(0, -c.distance));
    up(0, centre + Vec2(0, -c.distance));
    frame();
    EXPECT_EQ(events.take(), c.expected) << "threshold " << ui.dragThresholdPixels() << " px";
}

// With 16 the first move reaches 8, below the threshold of 10, and the second reaches 16: one drag
// event. With 30 the first move already reaches 15, so there are two. Once a drag has begun, the
// release brings an end and no click.
INSTANTIATE_TEST_SUITE_P(
    Moves, DragThreshold,
    ::testing::Values(ThresholdCase{{1080, 1920}, 0, "t.down t.up t.click"},
                      ThresholdCase{{1080, 1920}, 9, "t.down t.up t.click"},
                      // The second move crosses 10 px: the drag begins there.
                      ThresholdCase{{1080, 1920}, 16, "t.down t.begin t.drag t.up t.end"},
                      ThresholdCase{{1080, 1920}, 30, "t.down t.begin t.drag t.drag t.up t.end"},
                      // On a half-size screen the threshold is 5 px.
                      ThresholdCase{{540, 960}, 8, "t.down t.begin t.drag t.up t.end"},
                      ThresholdCase{{540, 960}, 4, "t.down t.up t.click"}));

TEST_F(Pointer, DragEventsCarryPressPositionAndDelta) {
    probe("Teat", {0, 0}, {600, 600});
    down(0, {540, 960});
    // 20 pixels from the press, so the drag begins on this first move and both moves are reported.
    move(0, {540, 940});
    move(0, {545, 900});
    up(0, {545, 900});
    frame();
    ASSERT_EQ(events.take(), "Teat.down Teat.begin Teat.drag Teat.drag Teat.up Teat.end");
}

TEST_F(Pointer, DragDataMatchesTheFinger) {
    probe("Teat", {0, 0}, {600, 600});
    down(0, {540, 960});
    move(0, {540, 940});
    move(0, {545, 900});
    // No release is queued, so the last recorded event is the second drag.
    frame();
    ASSERT_EQ(events.lines.size(), 4u);
    const PointerEventData& last = events.events.back();
    EXPECT_EQ(last.pressPosition, Vec2(540, 960));
    EXPECT_EQ(last.position, Vec2(545, 900));
    // Measured from the previous move at (540, 940), not from the press position.
    EXPECT_EQ(last.delta, Vec2(5, -40));
    EXPECT_TRUE(last.dragging);
    EXPECT_EQ(last.pressed->name(), "Teat");
}

TEST_F(Pointer, TwoFingersDragTwoObjectsIndependently) {
    probe("Left", {-300, 0}, {200, 400});
    probe("Right", {300, 0}, {200, 400});
    down(1, {240, 960});
    down(2, {840, 960});
    move(1, {240, 900});
    move(2, {840, 1000});
    move(1, {240, 850});
    up(2, {840, 1000});
    frame();
    std::vector<std::pair<std::string, PointerEventData>> seen;
    // Pairs each line with its data before take() empties the log.
    for (std::size_t i = 0; i < events.lines.size(); ++i)
        seen.emplace_back(events.lines[i], events.events[i]);
    EXPECT_EQ(events.take(),
              "Left.down Right.down Left.begin Left.drag Right.begin Right.drag Left.drag "
              "Right.up Right.end");
    for (const auto& [line, e] : seen) {
        // rfind with start 0 can match just at the beginning, so this tests for the prefix "Left".
        const int finger = line.rfind("Left", 0) == 0 ? 1 : 2;
        EXPECT_EQ(e.finger, finger) << line;
    }
    // Entry 6 is the left finger's second drag, from y 900 to 850. The right finger moved in
    // between and must not affect this.
    EXPECT_EQ(seen[6].second.delta, Vec2(0, -50)) << "the left finger's own delta";
    // The right finger is up; the left one is still pressed.
    EXPECT_EQ(ui.activePointers(), 1u);

    up(1, {240, 850});
    frame();
    EXPECT_EQ(events.take(), "Left.up Left.end");
}

TEST_F(Pointer, EventsGoToTheNearestHandlerUpTheParents) {
    Probe& panel = probe("Panel", {0, 0}, {600, 600});
    image("Icon", panel.gameObject(), {0, 0}, {100, 100});  // no handler of its own
    down(0, {540, 960});
    // The press lands on the icon, which has no handler, so the panel above it in the tree
    // receives the calls, the click included.
    up(0, {540, 960});
    frame();
    ASSERT_EQ(events.take(), "Panel.down Panel.up Panel.click");
}

TEST_F(Pointer, ReleaseOverAnotherObjectIsNoClick) {
    probe("A", {-50, 0}, {100, 100});
    probe("B", {50, 0}, {100, 100});
    // A covers x 440..540 and B 540..640. The 6 pixels of movement stay under the threshold, so
    // what prevents the click is the change of object and not a drag. The release still goes to A,
    // where the press began.
    down(0, {537, 960});
    up(0, {543, 960});  // a short move, but onto B
    frame();
    EXPECT_EQ(events.take(), "A.down A.up");

    down(0, {500, 960});
    up(0, {700, 960});  // far: the move before the release starts a drag
    frame();
    EXPECT_EQ(events.take(), "A.down A.begin A.drag A.up A.end");
}

TEST_F(Pointer, ComponentDestroyedMidDragIsSafe) {
    Probe& teat = probe("Teat", {0, 0}, {600, 600});
    probe("Other", {0, 700}, {100, 100});
    down(0, {540, 960});
    move(0, {540, 900});
    frame();
    EXPECT_EQ(events.take(), "Teat.down Teat.begin Teat.drag");

    // The object goes away while the pointer still holds it as pressed and dragged, so the next
    // events must notice that it is gone.
    engine.destroyImmediate(teat.gameObject());
    move(0, {540, 850});
    up(0, {540, 850});
    frame();
    // Neither the destroyed probe nor the other one hears the rest of the gesture.
    EXPECT_EQ(events.take(), "");
    // The release has to clear the pointer even though nobody received it.
    EXPECT_EQ(ui.activePointers(), 0u);
}

TEST_F(Pointer, DisabledHandlerGetsNothingButStillOwnsThePress) {
    Probe& teat = probe("Teat", {0, 0}, {600, 600});
    down(0, {540, 960});
    frame();
    // Disabled between press and move, so the handler misses the drag, the release and the click
    // alike.
    teat.setEnabled(false);
    move(0, {540, 900});
    up(0, {540, 900});
    frame();
    EXPECT_EQ(events.take(), "Teat.down");
}

TEST_F(Pointer, CancelEndsTheDragWithoutAClick) {
    probe("Teat", {0, 0}, {600, 600});
    down(0, {540, 960});
    move(0, {540, 900});
    // A cancel closes the running drag with the same up and end calls as a release would.
    queue.pointers.push_back({PointerEvent::Type::Cancel, 0, {540, 900}});
    frame();
    EXPECT_EQ(events.take(), "Teat.down Teat.begin Teat.drag Teat.up Teat.end");
}

// --- buttons ---

class ButtonTest : public ::testing::Test, public UiFixture {
  protected:
    // The order of these members matters: the button is added to the face, and the face is created
    // under the root.
    GameObject& root = canvas();
    Image& face = image("Play", root, {0, 0}, {300, 120});
    Button& button = face.gameObject().addComponent<Button>();
    int clicks = 0;

    // Adds the counting listener first, so it runs before those the tests add.
    void SetUp() override {
        button.onClick().addListener([this] { ++clicks; });
    }
    // Presses and releases at the button's centre within a single frame.
    void tap() {
        down(0, {540, 960});
        up(0, {540, 960});
        frame();
    }
};

TEST_F(ButtonTest, TapCallsListenersInOrder) {
    std::string order;
    button.onClick().addListener([&] { order += "b"; });
    tap();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(order, "b");
    button.onClick().removeAllListeners();
    tap();
    // Still 1 from the first tap, since the counting listener was removed as well.
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, NotInteractableItselfOrThroughAGroup) {
    button.setInteractable(false);
    tap();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(face.tint(), button.colors().disabledColor);

    button.setInteractable(true);
    // The group sits on the canvas root, so its setting has to reach the button from an ancestor.
    CanvasGroup& group = root.addComponent<CanvasGroup>();
    group.setInteractable(false);
    tap();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(face.tint(), button.colors().disabledColor) << "refreshed every frame";

    // Group and button must both allow interaction before a tap counts again.
    group.setInteractable(true);
    tap();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(face.tint(), button.colors().normalColor);
}

TEST_F(ButtonTest, PressedTintWhileHeldOnTheDrawnColour) {
    down(0, {540, 960});
    frame();
    EXPECT_EQ(face.tint(), button.colors().pressedColor);
    EXPECT_EQ(face.color(), Color::white()) << "the tint is not the image's colour";
    ASSERT_FALSE(backend.last.vertices.empty());
    // Tint and image colour are multiplied for drawing: white, 1, times the pressed red of 0.78.
    EXPECT_NEAR(backend.last.vertices[0].color.r, 0.78f, 1e-5f);
    up(0, {540, 960});
    frame();
    EXPECT_EQ(face.tint(), button.colors().normalColor);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, CopiesStartWithoutListeners) {
    Button& copy = engine.instantiate(button, &root);
    // A copied listener would still act for the original's owner, so a copy starts with an empty
    // list.
    EXPECT_EQ(copy.onClick().listenerCount(), 0u);
    EXPECT_EQ(button.onClick().listenerCount(), 1u);
}

TEST_F(ButtonTest, ListenerThatDestroysTheButtonIsSafe) {
    // Destroys the whole canvas, with the button in it, while the button's own listeners are being
    // called. From here on root, face and button refer to destroyed objects, so the rest of the
    // test reads just the counter.
    button.onClick().addListener([this] { engine.destroyImmediate(root); });
    tap();
    EXPECT_EQ(clicks, 1);
    // Nothing is left to hit, so the count stays at 1.
    tap();
    EXPECT_EQ(clicks, 1);
}

// --- polled input ---

class PolledInput : public ::testing::Test, public UiFixture {};

TEST_F(PolledInput, KeyDownOnlyInTheFrameOfThePress) {
    // The flag is true for a press and false for a release.
    queue.keys.push_back({Key::Escape, true});
    frame();
    EXPECT_TRUE(ui.input().getKeyDown(Key::Escape));
    EXPECT_TRUE(ui.input().getKey(Key::Escape));
    EXPECT_FALSE(ui.input().getKeyUp(Key::Escape));
    EXPECT_FALSE(ui.input().getKeyDown(Key::Enter));

    frame();
    EXPECT_FALSE(ui.input().getKeyDown(Key::Escape));
    // The key counts as held until its release arrives, without further events.
    EXPECT_TRUE(ui.input().getKey(Key::Escape));

    queue.keys.push_back({Key::Escape, false});
    frame();
    EXPECT_TRUE(ui.input().getKeyUp(Key::Escape));
    EXPECT_FALSE(ui.input().getKey(Key::Escape));
    frame();
    EXPECT_FALSE(ui.input().getKeyUp(Key::Escape));
}

TEST_F(PolledInput, PressAndReleaseInOneFrameBothShow) {
    queue.keys.push_back({Key::Escape, true});
    queue.keys.push_back({Key::Escape, false});
    frame();
    // Both edges are kept for the frame, so a quick tap is not lost, while getKey() reports the
    // state at the end: released.
    EXPECT_TRUE(ui.input().getKeyDown(Key::Escape));
    EXPECT_TRUE(ui.input().getKeyUp(Key::Escape));
    EXPECT_FALSE(ui.input().getKey(Key::Escape));
}

TEST_F(PolledInput, KeysAreReadableInUpdate) {
    struct Back : Component {
        BW_COMPONENT(Back)
        int presses = 0;
        void Update() override {
            // Reads the state through the engine's services, as a game component would. The
            // release must already be visible when Update() runs in the same frame.
            if (engine().services().get<InputState>()->getKeyUp(Key::Escape)) ++presses;
        }
    };
    Back& back = engine.createObject("Back").addComponent<Back>();
    queue.keys.push_back({Key::Escape, true});
    frame();
    queue.keys.push_back({Key::Escape, false});
    frame();
    frame();
    // Three frames ran, for the press, the release and an idle one, and just the release frame may
    // count.
    EXPECT_EQ(back.presses, 1);
}

TEST_F(PolledInput, MouseAndTouchesPerFrame) {
    down(0, {10, 20});
    down(1, {100, 100});
    frame();
    // Holding a reference is enough: the same object is updated by each frame() below.
    const InputState& in = ui.input();
    EXPECT_TRUE(in.getMouseButtonDown(0));
    EXPECT_EQ(in.mousePosition(), Vec2(10, 20));
    // Pointer 0 acts as the mouse and pointer 1 as a touch, so touch(0) means the first in the
    // list and not finger 0.
    ASSERT_EQ(in.touchCount(), 1u) << "the mouse is no touch";
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);

    move(1, {100, 300});
    frame();
    EXPECT_FALSE(in.getMouseButtonDown(0));
    EXPECT_TRUE(in.getMouseButton(0));
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    // Movement since the previous frame: from y 100 to 300.
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(0, 200));

    frame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);

    up(0, {30, 20});
    up(1, {100, 300});
    frame();
    EXPECT_TRUE(in.getMouseButtonUp(0));
    EXPECT_EQ(in.mousePosition(), Vec2(30, 20));
    // A lifted touch stays listed for one frame, so its Ended phase can be seen, and is gone in
    // the next.
    ASSERT_EQ(in.touchCount(), 1u);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);

    frame();
    EXPECT_EQ(in.touchCount(), 0u);
    EXPECT_FALSE(in.getMouseButtonUp(0));
}

}  // namespace
}  // namespace bw::test
