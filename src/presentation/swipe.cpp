#include "presentation/swipe.h"

#include "engine/base/time.h"
#include "engine/platform/device.h"
#include "engine/ui/input_state.h"
#include "engine/ui/ui_system.h"

namespace bw {

namespace {

// The screen's height in pixels: the device's screen, else the UI's window; 0 with neither.
float screenHeight(Engine& engine) {
    if (const Screen* screen = engine.services().get<Screen>())
        return static_cast<float>(screen->height());
    if (const UiSystem* ui = engine.services().get<UiSystem>()) return ui->windowSize().y;
    return 0;
}

// A vector too short to have a direction becomes zero rather than NaN.
Vec2 unitOf(Vec2 v) {
    const float length = v.length();
    return length > 1e-5f ? v / length : Vec2{};
}

}  // namespace

SwipeResult& SwipeResult::of(Engine& engine) {
    if (auto* r = engine.services().get<SwipeResult>()) return *r;
    return engine.services().emplace<SwipeResult>();
}

std::optional<Swipe> SwipeManager::bandOf(Vec2 u) {
    if (u.y > 0 && -kUpBand < u.x && u.x < kUpBand) return Swipe::Up;
    if (u.y < 0 && -kSideBand < u.x && u.x < kSideBand) return Swipe::Down;
    if (-kSideBand < u.y && u.y < kSideBand && u.x < 0) return Swipe::Left;
    if (-kSideBand < u.y && u.y < kSideBand && u.x > 0) return Swipe::Right;
    return std::nullopt;
}

bool SwipeManager::swipedThisFrame() const {
    return swipeFrame_ == time().frameCount && result().swipeDirection != Swipe::None;
}

void SwipeManager::DetectSwipe() {
    const InputState* input = engine().services().get<InputState>();
    if (!input) return;  // no UI system, so no input to read
    SwipeResult& r = result();
    const float now = static_cast<float>(time().time);

    if (input->touchCount() > 0) {
        // Only the first finger on the screen draws the stroke.
        const Touch& touch = input->touch(0);
        if (touch.phase == TouchPhase::Began) {
            firstPressPos = touch.position;
            startTime = now;
        }
        if (touch.phase != TouchPhase::Ended) return;  // a cancelled stroke is never judged
        secondPressPos = touch.position;
        r.currentSwipe = secondPressPos - firstPressPos;
    } else {
        if (input->getMouseButtonDown(0)) {
            firstClickPos = input->mousePosition();
            startTime = now;
        } else {
            r.swipeDirection = Swipe::None;
        }
        if (!input->getMouseButtonUp(0)) return;
        secondClickPos = input->mousePosition();
        r.currentSwipe = secondClickPos - firstClickPos;
    }
    evaluate(now);
}

void SwipeManager::evaluate(float now) {
    SwipeResult& r = result();
    const float length = r.currentSwipe.length();
    // A press and release in one frame divides by zero: the speed is then infinite or NaN.
    r.swipeSpeed = length / screenHeight(engine()) / (now - startTime) * 5;
    if (length < minSwipeLength) {
        r.swipeDirection = Swipe::None;
        return;
    }
    r.swipeLength = length;
    r.currentSwipe = unitOf(r.currentSwipe);
    if (const std::optional<Swipe> band = bandOf(r.currentSwipe)) {
        r.swipeDirection = *band;
        swipeFrame_ = time().frameCount;
    }
}

void SwipeManager::visit(FieldVisitor& v) {
    v.field("minSwipeLength", minSwipeLength);
    v.field("firstPressPos", firstPressPos);
    v.field("secondPressPos", secondPressPos);
    v.field("firstClickPos", firstClickPos);
    v.field("secondClickPos", secondClickPos);
    v.field("startTime", startTime);
    // The shared result, listed here so that the inspector and scripts can read it.
    SwipeResult& r = result();
    visitEnum(v, "swipeDirection", r.swipeDirection);
    v.field("swipeSpeed", r.swipeSpeed);
    v.field("swipeLength", r.swipeLength);
    v.field("currentSwipe", r.currentSwipe);
}

}  // namespace bw
