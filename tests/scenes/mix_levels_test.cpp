// The mix: every source plays at full volume, so the synthesised clips carry the levels. Every
// stroke sound stands 6 dB or more over the barn's background loop (its RMS at least twice the
// loop's); that no clip peaks past -1 dBFS, tests/assets/sounds_test.cpp checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "support/game_tables.h"

namespace bw {
namespace {

double rmsOf(const AudioClip& clip) {
    double sum = 0;
    for (const float s : clip.samples)
        sum += static_cast<double>(s) * s;
    return clip.samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(clip.samples.size()));
}

TEST(Mix, EveryStrokeSoundStandsSixDecibelsOverTheBackgroundLoop) {
    const auto tables = test::gameTables();
    ASSERT_TRUE(tables);
    LogCapture capture;
    Log log{capture.sink()};
    ClipCache clips(log);
    std::vector<std::string> strokes = tables->sounds.fruitSNDList;
    strokes.insert(strokes.end(), tables->sounds.candlSNDList.begin(),
                   tables->sounds.candlSNDList.end());
    for (const AnimalEntry& animal : tables->animals)
        strokes.insert(strokes.end(), animal.DilinkList.begin(), animal.DilinkList.end());
    ASSERT_GE(strokes.size(), 22u);

    const auto loop = clips.get("idle");
    ASSERT_TRUE(loop);
    const double background = rmsOf(*loop);
    ASSERT_GT(background, 0.01);  // the barn is heard
    for (const std::string& name : strokes) {
        const auto clip = clips.get(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_GE(rmsOf(*clip), 2 * background) << name;
    }

    EXPECT_TRUE(capture.lines.empty());
}

}  // namespace
}  // namespace bw
