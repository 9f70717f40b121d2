// Frame time as components read it. The engine's frame loop advances it; tests may set it.
#pragma once

#include <cstdint>

namespace bw {

// The frame step of reproducible runs: every headless frame lasts this long, and the automation
// runner counts a window's frames by it (a window at 60 Hz comes close).
inline constexpr float kFixedStep = 1.0f / 60.0f;

// The game's clocks (time, unscaledTime and their deltas) stand still while the game is paused
// under a full-screen card; the real clock goes on in every frame that runs, for what drives
// such a pause (the ad networks and their overlay).
struct Time {
    float deltaTime = 0;          // scaled duration of this frame, seconds
    float unscaledDeltaTime = 0;  // the same before the time scale
    double time = 0;              // scaled time at the start of this frame, seconds
    double unscaledTime = 0;
    float realDeltaTime = 0;      // this frame's real duration, seconds, paused or not
    double realTime = 0;          // real seconds of the frames run so far
    std::int64_t frameCount = 0;  // frames begun so far
    float timeScale = 1;

    // Starts the next frame with a real duration of dt seconds; a paused game's clocks take
    // none of it.
    void advance(float dt, bool paused = false) {
        realDeltaTime = dt;
        realTime += dt;
        if (paused) dt = 0;
        unscaledDeltaTime = dt;
        deltaTime = dt * timeScale;
        time += deltaTime;
        unscaledTime += dt;
        ++frameCount;
    }
};

}  // namespace bw
