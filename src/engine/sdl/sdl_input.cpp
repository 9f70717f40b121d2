/*
 * Translates SDL events into pointer and key entries in an InputQueue and reports window changes
 * to WindowState. handle() is the entry point; it scales positions by the sizes last given to
 * setSizes(), so those must be current before events are handled. The held mouse button and the
 * finger maps remember which pointers are down, so that moves and releases without a matching
 * press are dropped. cancelPointers() ends them all when the window loses focus or is hidden.
 */
#include "engine/sdl/sdl_input.h"

#include <SDL.h>

#include <optional>

namespace bw {

namespace {

// Matches by scancode, the key's physical position, so the keyboard layout does not matter. Keys
// without an entry give nothing and are dropped by handle().
std::optional<Key> keyOf(const SDL_Keysym& sym) {
    switch (sym.scancode) {
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return Key::Escape;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_RETURN2:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Enter;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_F1:
            return Key::F1;
        case SDL_SCANCODE_F2:
            return Key::F2;
        case SDL_SCANCODE_F12:
            return Key::F12;
        default:
            break;
    }
    // Some systems send the back key only as a key code.
    if (sym.sym == SDLK_AC_BACK) return Key::Escape;
    return std::nullopt;
}

}  // namespace

// A size with a zero side is ignored and the last good one kept. Both start at 1 by 1, so
// toPixels() never divides by zero.
void SdlInput::setSizes(Vec2 windowPoints, Vec2 drawablePixels) {
    if (windowPoints.x > 0 && windowPoints.y > 0) points_ = windowPoints;
    if (drawablePixels.x > 0 && drawablePixels.y > 0) pixels_ = drawablePixels;
}

// For a 540x960 point window with 1080x1920 pixels the scale is 2, so the point (100, 200) becomes
// (200, 1920 - 400) = (200, 1520).
Vec2 SdlInput::toPixels(float x, float y) const {
    const float sx = pixels_.x / points_.x;
    const float sy = pixels_.y / points_.y;
    return {x * sx, pixels_.y - y * sy};
}

// Sends a Cancel at the last known position of each pressed pointer, then forgets it. The release
// may never reach this window, and without this the game would see the pointer held forever. A
// late move or release finds nothing registered and is skipped.
void SdlInput::cancelPointers(InputQueue& queue) {
    if (mouseDown_) queue.pointers.push_back({PointerEvent::Type::Cancel, 0, lastMouse_});
    mouseDown_ = false;
    for (const auto& [finger, position] : fingerPositions_)
        queue.pointers.push_back({PointerEvent::Type::Cancel, finger, position});
    fingers_.clear();
    fingerPositions_.clear();
}

void SdlInput::handle(const SDL_Event& e, InputQueue& queue) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    quit_ = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    cancelPointers(queue);
                    window_.setMinimised(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    window_.setMinimised(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Losing focus ends presses and mutes, but does not pause:
                    // WindowState::paused() depends on minimising alone.
                    cancelPointers(queue);
                    window_.setFocused(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    window_.setFocused(true);
                    break;
                default:
                    break;
            }
            break;
        // On mobile systems, going to the background counts as being minimised, so the clock stops
        // too.
        case SDL_APP_DIDENTERBACKGROUND:
            cancelPointers(queue);
            window_.setMinimised(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            window_.setMinimised(false);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Mouse events that SDL makes up from touches are skipped; the finger cases below
            // handle those.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (mouseDown_) break;
            mouseDown_ = true;
            lastMouse_ = toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            queue.pointers.push_back({PointerEvent::Type::Down, 0, lastMouse_});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            lastMouse_ = toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            queue.pointers.push_back({PointerEvent::Type::Move, 0, lastMouse_});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (!mouseDown_) break;
            mouseDown_ = false;
            lastMouse_ = toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            queue.pointers.push_back({PointerEvent::Type::Up, 0, lastMouse_});
            break;
        case SDL_FINGERDOWN: {
            if (fingers_.count(e.tfinger.fingerId)) break;
            int number = 1;  // the lowest free number, so a lifted finger's number comes back
            // The map is sorted by number, so the first mismatch is a gap. With 1 and 3 held, 1
            // matches, then 3 differs from 2, and the new finger becomes 2.
            for (const auto& [id, n] : fingerPositions_) {
                if (id != number) break;
                ++number;
            }
            // Touch positions run from 0 to 1 across the window, so they scale by pixels directly.
            // With 1920 pixels of height, y = 0.25 from the top becomes 0.75 * 1920 = 1440 from
            // the bottom.
            const Vec2 p{e.tfinger.x * pixels_.x, (1.0f - e.tfinger.y) * pixels_.y};
            fingers_[e.tfinger.fingerId] = number;
            fingerPositions_[number] = p;
            queue.pointers.push_back({PointerEvent::Type::Down, number, p});
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) break;
            // Copied out because erasing the entry below invalidates the iterator.
            const int number = it->second;
            const Vec2 p{e.tfinger.x * pixels_.x, (1.0f - e.tfinger.y) * pixels_.y};
            if (e.type == SDL_FINGERUP) {
                fingers_.erase(it);
                fingerPositions_.erase(number);
                queue.pointers.push_back({PointerEvent::Type::Up, number, p});
            } else {
                fingerPositions_[number] = p;
                queue.pointers.push_back({PointerEvent::Type::Move, number, p});
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, so a held key gives one press and one release.
            if (e.type == SDL_KEYDOWN && e.key.repeat) break;
            if (auto key = keyOf(e.key.keysym)) queue.keys.push_back({*key, e.type == SDL_KEYDOWN});
            break;
        }
        default:
            break;
    }
}

}  // namespace bw
