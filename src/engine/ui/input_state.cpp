/*
 * Turns a frame's raw key and pointer events into state that can be polled. beginFrame() has to
 * run first to clear what lasts a single frame; the apply() overloads then fold in that frame's
 * events in arrival order. The held flags outlive the frame. frameStart_ runs parallel to
 * touches_, so between two beginFrame() calls both lists only grow, and together.
 */
#include "engine/ui/input_state.h"

#include <algorithm>

namespace bw {

void InputState::beginFrame() {
    down_.fill(false);
    up_.fill(false);
    keyEvents_.clear();
    mouseDown_ = mouseUp_ = false;
    // Finished touches go here rather than on their Up, which leaves pollers the rest of that
    // frame to see them.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    frameStart_.clear();
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        frameStart_.push_back(t.position);
    }
}

void InputState::apply(const KeyEvent& event) {
    keyEvents_.push_back(event);
    const auto i = static_cast<std::size_t>(event.key);
    if (i >= kKeys) return;
    if (event.down) {
        if (!held_[i]) down_[i] = true;  // key repeat is not a new press
        held_[i] = true;
    } else {
        // Only a held key can be released, so a key up that follows swallowKeys() reports nothing.
        if (held_[i]) up_[i] = true;
        held_[i] = false;
    }
}

void InputState::apply(const PointerEvent& event) {
    if (event.finger == 0) {
        mousePosition_ = event.position;
        if (event.type == PointerEvent::Type::Down) {
            mouseDown_ = mouseHeld_ = true;
        } else if (event.type == PointerEvent::Type::Up ||
                   event.type == PointerEvent::Type::Cancel) {
            if (mouseHeld_) mouseUp_ = true;
            mouseHeld_ = false;
        }
        return;
    }
    // Finished touches are skipped, so a finger number reused within the frame gets a new entry.
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) {
        return t.fingerId == event.finger && t.phase != TouchPhase::Ended &&
               t.phase != TouchPhase::Canceled;
    });
    const auto index = static_cast<std::size_t>(it - touches_.begin());
    switch (event.type) {
        case PointerEvent::Type::Down:
            if (it != touches_.end()) {  // a second down without an up: start again
                it->phase = TouchPhase::Began;
                it->position = event.position;
                if (index < frameStart_.size()) frameStart_[index] = event.position;
                it->deltaPosition = {};
                return;
            }
            touches_.push_back({event.finger, event.position, {}, TouchPhase::Began});
            frameStart_.push_back(event.position);
            return;
        case PointerEvent::Type::Move:
        case PointerEvent::Type::Up:
        case PointerEvent::Type::Cancel:
            if (it == touches_.end()) return;
            it->position = event.position;
            // Measured from the frame's start, not from the last event: a touch at x 10 moved to
            // 14 and then 19 has a delta of 9.
            it->deltaPosition = event.position - frameStart_[index];
            if (event.type == PointerEvent::Type::Up)
                it->phase = TouchPhase::Ended;
            else if (event.type == PointerEvent::Type::Cancel)
                it->phase = TouchPhase::Canceled;
            else if (it->phase != TouchPhase::Began)
                it->phase = TouchPhase::Moved;
            return;
    }
}

}  // namespace bw
