/*
 * Feeds hand-made SDL events to the input code and checks the pointer and key events, pause state
 * and gain that come out. Most tests go through a fixture that builds a backend, pushes events
 * onto SDL's own queue and pumps them into a fresh InputQueue. The last test skips the window and
 * calls SdlInput directly, so that window and drawable sizes can differ. Expected positions are in
 * drawable pixels with y counted up from the bottom, while SDL counts y down from the top.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/backend/backend.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/sdl/sdl_input.h"

namespace bw {
namespace {

using Type = PointerEvent::Type;

// The zero in which marks a real mouse; SDL_TOUCH_MOUSEID there would mark a click made from a
// touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = 0;
    return e;
}

SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// x and y are fractions of the window from 0 to 1, as SDL reports touches, not pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The keysym is looked up from the scancode, so both fields name the same key.
SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event windowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

// The tolerance absorbs float rounding: a touch at 0.1f across 540 pixels need not come out as
// exactly 54.
void expectPointer(const PointerEvent& p, Type type, int finger, Vec2 position) {
    EXPECT_EQ(p.type, type);
    EXPECT_EQ(p.finger, finger);
    EXPECT_NEAR(p.position.x, position.x, 0.01f);
    EXPECT_NEAR(p.position.y, position.y, 0.01f);
}

// The real SDL window under the dummy video driver, fed through SDL's event queue.
class SdlBackendInput : public ::testing::Test {
  protected:
    void SetUp() override {
        log.setSink(capture.sink());
        BackendOptions options;
        backend = makeSdlBackend(options, log, mixer);
        ASSERT_NE(backend, nullptr);
        InputQueue drain;
        backend->pumpEvents(drain);  // whatever the window's creation queued
    }
    // Replaces running with the result of this pump, so a test must check it before pumping again.
    // Finger and focus state lives in the backend and carries over from one call to the next.
    InputQueue pump(std::initializer_list<SDL_Event> events) {
        // Copied because SDL_PushEvent takes a non-const pointer and initializer_list elements are
        // const.
        for (SDL_Event e : events)
            SDL_PushEvent(&e);
        InputQueue queue;
        running = backend->pumpEvents(queue);
        return queue;
    }

    // Declaration order matters: members are destroyed in reverse, so the backend goes before the
    // mixer and log it was made with, and the capture outlives the log that writes to it.
    LogCapture capture;
    Log log;
    Mixer mixer{48000, log};
    std::unique_ptr<Backend> backend;
    bool running = true;
};

// The positions expected in the fixture's other tests rest on this 540 by 960 size.
TEST_F(SdlBackendInput, OpensAPortraitWindowAndGoesOnSilentWithTheDummyAudioDriver) {
    EXPECT_EQ(backend->render().drawableSize(), Vec2(540, 960));
    EXPECT_EQ(backend->screen().width(), 540);
    EXPECT_EQ(backend->screen().height(), 960);
    EXPECT_FALSE(backend->audio().active());
    EXPECT_TRUE(capture.contains("silent"));
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

TEST_F(SdlBackendInput, MouseIsFingerZeroWithYFlipped) {
    const InputQueue q = pump({mouseMotion(5, 5),  // not held: no event
                               mouseButton(SDL_MOUSEBUTTONDOWN, 10, 900), mouseMotion(20, 800),
                               mouseButton(SDL_MOUSEBUTTONUP, 30, 700), mouseMotion(40, 600),
                               mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT)});
    // Stops here on a wrong count, since the indexing below would run past the end. The right
    // button and both motions without a held button add nothing.
    ASSERT_EQ(q.pointers.size(), 3u);
    // Flipped against the height of 960: 960 - 900 = 60.
    expectPointer(q.pointers[0], Type::Down, 0, {10, 60});
    expectPointer(q.pointers[1], Type::Move, 0, {20, 160});
    expectPointer(q.pointers[2], Type::Up, 0, {30, 260});
    EXPECT_TRUE(running);
}

TEST_F(SdlBackendInput, TouchFingersAreNumberedFromOneInDrawablePixels) {
    const InputQueue q =
        pump({finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), finger(SDL_FINGERDOWN, 12, 0.1f, 0.9f),
              finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f), finger(SDL_FINGERUP, 77, 0.5f, 0.5f),
              finger(SDL_FINGERDOWN, 99, 1.0f, 0.0f),
              finger(SDL_FINGERMOTION, 1234, 0.3f, 0.3f)});  // never down
    ASSERT_EQ(q.pointers.size(), 5u);
    // 0.5 * 540 = 270 across, and (1 - 0.25) * 960 = 720 up.
    expectPointer(q.pointers[0], Type::Down, 1, {270, 720});
    expectPointer(q.pointers[1], Type::Down, 2, {54, 96});
    expectPointer(q.pointers[2], Type::Move, 1, {270, 480});
    expectPointer(q.pointers[3], Type::Up, 1, {270, 480});
    expectPointer(q.pointers[4], Type::Down, 1, {540, 960});  // the lifted finger's number
}

TEST_F(SdlBackendInput, KeysIncludingTheBackKeyAreTranslated) {
    const InputQueue q =
        pump({key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE),
              key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, /*repeat=*/true),
              key(SDL_KEYUP, SDL_SCANCODE_ESCAPE), key(SDL_KEYUP, SDL_SCANCODE_AC_BACK),
              key(SDL_KEYDOWN, SDL_SCANCODE_RETURN), key(SDL_KEYDOWN, SDL_SCANCODE_F12),
              key(SDL_KEYDOWN, SDL_SCANCODE_A)});
    // Seven events give five: the repeat and the unmapped A are dropped.
    ASSERT_EQ(q.keys.size(), 5u);
    EXPECT_EQ(q.keys[0].key, Key::Escape);
    EXPECT_TRUE(q.keys[0].down);
    EXPECT_EQ(q.keys[1].key, Key::Escape);
    EXPECT_FALSE(q.keys[1].down);
    // The back key's release arrives as Escape even though no press of it came first.
    EXPECT_EQ(q.keys[2].key, Key::Escape);
    EXPECT_FALSE(q.keys[2].down);
    EXPECT_EQ(q.keys[3].key, Key::Enter);
    EXPECT_EQ(q.keys[4].key, Key::F12);
}

TEST_F(SdlBackendInput, QuitEventEndsTheLoop) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    pump({quit});
    EXPECT_FALSE(running);
}

TEST_F(SdlBackendInput, ClosingTheWindowEndsTheLoop) {
    pump({windowEvent(SDL_WINDOWEVENT_CLOSE)});
    EXPECT_FALSE(running);
}

TEST_F(SdlBackendInput, MinimisingMutesThroughTheMasterGainAndPausesTheClock) {
    // A value other than the default 1 shows that restoring brings back the gain that was set.
    mixer.setMasterGain(0.7f);
    pump({windowEvent(SDL_WINDOWEVENT_MINIMIZED)});
    EXPECT_EQ(mixer.masterGain(), 0.0f);
    EXPECT_TRUE(backend->paused());
    EXPECT_TRUE(backend->muted());
    EXPECT_EQ(backend->frameDelta(), 0.0f);

    pump({windowEvent(SDL_WINDOWEVENT_RESTORED)});
    EXPECT_FLOAT_EQ(mixer.masterGain(), 0.7f);
    EXPECT_FALSE(backend->paused());
    EXPECT_FALSE(backend->muted());
    EXPECT_LT(backend->frameDelta(), 0.1f);  // the time spent minimised does not count
}

TEST_F(SdlBackendInput, FocusLossMutesWithoutPausingAndCancelsAHeldPointer) {
    pump({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100)});
    const InputQueue q = pump({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    ASSERT_EQ(q.pointers.size(), 1u);
    // The cancel carries the pointer's last position, 960 - 100 = 860.
    expectPointer(q.pointers[0], Type::Cancel, 0, {100, 860});
    EXPECT_EQ(mixer.masterGain(), 0.0f);
    EXPECT_FALSE(backend->paused());

    // Minimised and unfocused: restoring alone leaves the sound off until the focus is back.
    pump({windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED)});
    EXPECT_EQ(mixer.masterGain(), 0.0f);
    pump({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_EQ(mixer.masterGain(), 1.0f);
    // The cancel already ended the press, so the late release reports nothing.
    EXPECT_TRUE(pump({mouseButton(SDL_MOUSEBUTTONUP, 100, 100)}).pointers.empty());
}

TEST(SdlInput, WindowPointsAreScaledToDrawablePixelsOnHighDpi) {
    Log log;
    Mixer mixer(48000, log);
    WindowState window(mixer);
    SdlInput input(window);
    // The drawable is twice the window each way, so window point (10, 400) becomes 10 * 2 = 20 and
    // (480 - 400) * 2 = 160.
    input.setSizes({270, 480}, {540, 960});
    InputQueue q;
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 400), q);
    SDL_Event synthesized = mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1);
    synthesized.button.which = SDL_TOUCH_MOUSEID;  // a touch SDL turned into a click
    input.handle(synthesized, q);
    input.handle(finger(SDL_FINGERDOWN, 5, 0.25f, 0.75f), q);
    // The synthesized click is dropped; otherwise one touch would count twice, as mouse and as
    // finger.
    ASSERT_EQ(q.pointers.size(), 2u);
    expectPointer(q.pointers[0], Type::Down, 0, {20, 160});
    expectPointer(q.pointers[1], Type::Down, 1, {135, 240});
}

}  // namespace
}  // namespace bw
