// Shared set-up for the tween tests: a manager with a capturing log and values to tween.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/tween/tween.h"

namespace bw::test {

class TweenTest : public ::testing::Test {
  protected:
    LogCapture capture;
    Log log{capture.sink()};
    Random random{7};
    TweenManager tweens{log, random};
    float x = 0;
    Vec3 p{};
    float now = 0;  // seconds run by run() and runOut(), as callbacks see them

    auto getX() {
        return [this] { return x; };
    }
    auto setX() {
        return [this](float v) { x = v; };
    }
    auto getP() {
        return [this] { return p; };
    }
    auto setP() {
        return [this](Vec3 v) { p = v; };
    }

    // Runs frames of `step` seconds until `seconds` have passed; the default step is exact in
    // binary, so times like 0.25 s land on a frame.
    void run(float seconds, float step = 1.0f / 64) {
        const int frames = static_cast<int>(seconds / step + 0.5f);
        for (int i = 0; i < frames; ++i) {
            now += step;
            tweens.update(step);
        }
    }
    // Runs frames until nothing tweens any more (at most `limit` frames).
    int runOut(int limit = 10000, float step = 1.0f / 64) {
        int frames = 0;
        while (tweens.activeCount() > 0 && frames < limit) {
            now += step;
            tweens.update(step);
            ++frames;
        }
        return frames;
    }
};

}  // namespace bw::test
