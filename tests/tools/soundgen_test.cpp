#include <gtest/gtest.h>

#include <string>

#include "engine/audio/clip.h"
#include "soundgen/clips.h"

namespace {

// The browser build makes each sound on its own when first played; it must be the very clip the
// native build reads from the file the generator wrote among all the others.
TEST(SoundRecipes, AClipMadeAloneIsTheOneTheFileHolds) {
    bw::LogCapture capture;
    bw::Log log{capture.sink()};
    const auto names = soundgen::soundNames();
    ASSERT_GT(names.size(), 30u);
    for (const std::string& name : {names.front(), std::string("cow_milk_2"), names.back()}) {
        SCOPED_TRACE(name);
        auto made = soundgen::makeClip(name, log);
        auto read =
            bw::loadWav(std::string(BW_GENERATED_ASSET_DIR) + "/sounds/" + name + ".wav", log);
        ASSERT_TRUE(made && read);
        EXPECT_EQ(made->sampleRate, read->sampleRate);
        EXPECT_EQ(made->channels, read->channels);
        EXPECT_EQ(made->samples, read->samples);
    }
    EXPECT_TRUE(capture.lines.empty());
}

TEST(SoundRecipes, ANameWithoutARecipeIsRefusedInOneLine) {
    bw::LogCapture capture;
    bw::Log log{capture.sink()};
    EXPECT_FALSE(soundgen::makeClip("moo", log));
    EXPECT_TRUE(capture.contains("There is no recipe for the sound 'moo'."));
    bw::ClipCache clips = soundgen::synthesisingClipCache(log);
    EXPECT_TRUE(clips.has("click"));
    EXPECT_FALSE(clips.has("moo"));
}

}  // namespace
