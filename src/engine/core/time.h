// Frame time as components read it. The engine's frame loop advances it; tests may set it.
#pragma once

#include <cstdint>

namespace bw {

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
