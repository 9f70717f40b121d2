// Frame time as components read it. The engine's frame loop advances it; tests may set it.
#pragma once

#include <cstdint>

namespace bw {

// The frame step of reproducible runs: every headless frame lasts this long, and the automation
// runner counts a window's frames by it (a window at 60 Hz comes close).
inline constexpr float kFixedStep = 1.0f / 60.0f;

struct Time {
    float deltaTime = 0;          // scaled duration of this frame, seconds
    float unscaledDeltaTime = 0;  // the same before the time scale
    double time = 0;              // scaled time at the start of this frame, seconds
    double unscaledTime = 0;
    std::int64_t frameCount = 0;  // frames begun so far
    float timeScale = 1;

    // Starts the next frame with a real duration of dt seconds.
    void advance(float dt) {
        unscaledDeltaTime = dt;
        deltaTime = dt * timeScale;
        time += deltaTime;
        unscaledTime += dt;
        ++frameCount;
    }
};

}  // namespace bw
