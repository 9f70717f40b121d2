/*
 * Builds WAV files byte by byte in memory and checks what the loader makes of them. The helpers
 * nest: number and id writers fill a format body, chunk puts an id and a size before a body, and
 * riff wraps the finished chunks into a whole file for the loader. Good files must decode to known
 * samples without a log line, damaged samples load with one warning, and broken files give no clip
 * and one error line. Each loader run that is checked for its log lines has a fresh capture,
 * except in the file test, where two loads share one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "support/temp_folder.h"

namespace bw {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as WAV stores its numbers: 0xFFFE becomes FE FF. Bits above the sixteenth are
// dropped.
void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so 0x12345678 comes out as 78 56 34 12.
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
// Reads exactly four characters with no length check, so shorter ids need their padding space, as
// in "fmt ".
void putId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(id[i]));
}

// The size field counts the body alone, not the eight header bytes or the pad. A 3-byte body gives
// size 3 but takes 12 bytes in the file. Passing pad as false leaves an odd chunk unpadded, which
// the order test uses for the last chunk.
Bytes chunk(const char* id, const Bytes& body, bool pad = true) {
    Bytes b;
    putId(b, id);
    put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (pad && body.size() % 2) b.push_back(0);
    return b;
}

// Gives the 16-byte format body. The byte rate and the frame size are derived, so 44100 Hz stereo
// at 16 bits gets 176400 and 4. The frame size sits at offset 12, where the rejection test
// overwrites it.
Bytes fmtBody(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits) {
    Bytes b;
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * channels * bits / 8);
    put16(b, channels * bits / 8);
    put16(b, bits);
    return b;
}

// Extends the 16-byte body to 40. The 22 counts what follows it: 2 bytes of valid bits, 4 of
// speaker mask and 16 of subformat id. The real encoding is in the first two bytes of that id,
// since the outer tag merely says extensible.
Bytes extensibleBody(unsigned subTag, unsigned channels, std::uint32_t rate, unsigned bits) {
    Bytes b = fmtBody(0xFFFE, channels, rate, bits);
    put16(b, 22);
    put16(b, bits);
    put32(b, channels == 1 ? 0x4 : 0x3);
    put16(b, subTag);
    const std::uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.insert(b.end(), rest, rest + 14);
    return b;
}

// The size covers "WAVE" and the chunks but not the first eight bytes, so the file is that size
// plus 8 and the first chunk starts at offset 12.
Bytes riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    putId(body, "WAVE");
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    putId(b, "RIFF");
    put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Copies the bit patterns unchanged, so NaN and infinity survive into the file. The bytes are in
// host order, which matches WAV on a little-endian machine.
Bytes floats(const std::vector<float>& values) {
    Bytes b(values.size() * 4);
    std::memcpy(b.data(), values.data(), b.size());
    return b;
}

Bytes doubles(const std::vector<double>& values) {
    Bytes b(values.size() * 8);
    std::memcpy(b.data(), values.data(), b.size());
    return b;
}

// One decoding case. The fmt and data fields are bare chunk bodies, and expected holds the samples
// interleaved by channel, so its size must be a multiple of channels.
struct FormatCase {
    const char* label;
    Bytes fmt;
    Bytes data;
    int channels;
    int rate;
    std::vector<float> expected;
};

TEST(WavLoader, DecodesEveryFormatSampleBySample) {
    // Integers are scaled by half their range. An 8-bit sample is unsigned around 128, so 0xC0
    // gives (192 - 128) / 128 = 0.5; the 24-bit bytes 00 00 E0 are -2097152, and divided by
    // 8388608 that is -0.25. The float value 1.5 must come through unclamped.
    const std::vector<FormatCase> cases = {
        {"8-bit mono",
         fmtBody(1, 1, 22050, 8),
         {0x80, 0xC0, 0x00, 0xFF},
         1,
         22050,
         {0.0f, 0.5f, -1.0f, 127.0f / 128.0f}},
        {"16-bit stereo",
         fmtBody(1, 2, 44100, 16),
         {0x00, 0x40, 0x00, 0xC0, 0x00, 0x80, 0xFF, 0x7F},
         2,
         44100,
         {0.5f, -0.5f, -1.0f, 32767.0f / 32768.0f}},
        {"24-bit mono",
         fmtBody(1, 1, 48000, 24),
         {0x00, 0x00, 0x40, 0x00, 0x00, 0xE0, 0x01, 0x00, 0x00},
         1,
         48000,
         {0.5f, -0.25f, static_cast<float>(1.0 / 8388608.0)}},
        {"32-bit integer stereo",
         fmtBody(1, 2, 96000, 32),
         {0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0xC0},
         2,
         96000,
         {0.5f, -0.5f}},
        {"32-bit float mono",
         fmtBody(3, 1, 8000, 32),
         floats({0.25f, -0.75f, 1.5f}),
         1,
         8000,
         {0.25f, -0.75f, 1.5f}},
        {"64-bit float stereo",
         fmtBody(3, 2, 32000, 64),
         doubles({0.125, -0.5}),
         2,
         32000,
         {0.125f, -0.5f}},
        {"extensible 16-bit",
         extensibleBody(1, 1, 44100, 16),
         {0x00, 0x20, 0x00, 0xE0},
         1,
         44100,
         {0.25f, -0.25f}},
        {"extensible float",
         extensibleBody(3, 2, 48000, 32),
         floats({0.5f, -0.125f}),
         2,
         48000,
         {0.5f, -0.125f}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture capture;
        Log log(capture.sink());
        const Bytes file = riff({chunk("fmt ", c.fmt), chunk("data", c.data)});
        const auto clip = loadWavFromMemory(file, "tone", log);
        ASSERT_TRUE(clip.has_value());
        EXPECT_TRUE(capture.lines.empty());
        EXPECT_EQ(clip->name, "tone");
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->sampleRate, c.rate);
        EXPECT_EQ(clip->frames(), c.expected.size() / static_cast<std::size_t>(c.channels));
        // Has to stop the test on a mismatch, because the loop below indexes the clip by the
        // expected count.
        ASSERT_EQ(clip->samples.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(clip->samples[i], c.expected[i]) << "sample " << i;
    }
}

// A reader that ignored padding would go wrong at once: the 3-byte LIST body takes 4 bytes, so the
// next header starts at offset 24, not 23. The samples also come before their format, so they
// cannot be decoded on first sight.
TEST(WavLoader, ReadsChunksInAnyOrderAndSkipsPaddedOddChunks) {
    LogCapture capture;
    Log log(capture.sink());
    // An odd-sized chunk first, then the samples before the format, then another odd chunk
    // that ends the file without its pad byte.
    const Bytes file =
        riff({chunk("LIST", {'I', 'N', 'F'}), chunk("data", {0x00, 0x40, 0x00, 0xC0}),
              chunk("junk", {1, 2, 3, 4, 5}), chunk("fmt ", fmtBody(1, 1, 44100, 16)),
              chunk("cue ", {9}, false)});
    const auto clip = loadWavFromMemory(file, "ordered", log);
    ASSERT_TRUE(clip.has_value());
    EXPECT_TRUE(capture.lines.empty());
    ASSERT_EQ(clip->samples.size(), 2u);
    EXPECT_FLOAT_EQ(clip->samples[0], 0.5f);
    EXPECT_FLOAT_EQ(clip->samples[1], -0.5f);
    EXPECT_DOUBLE_EQ(clip->length(), 2.0 / 44100.0);
}

TEST(WavLoader, DamagedSamplesLoadWithAWarning) {
    {
        LogCapture capture;
        Log log(capture.sink());
        // Two whole 16-bit stereo frames and one stray byte.
        const Bytes file = riff({chunk("fmt ", fmtBody(1, 2, 44100, 16)),
                                 chunk("data", {0, 0x40, 0, 0x40, 0, 0xC0, 0, 0xC0, 7})});
        const auto clip = loadWavFromMemory(file, "ragged", log);
        // Nine bytes at 4 per frame make two frames; the ninth is dropped with a warning and the
        // clip is kept.
        ASSERT_TRUE(clip.has_value());
        EXPECT_EQ(clip->frames(), 2u);
        ASSERT_EQ(capture.lines.size(), 1u);
        EXPECT_EQ(capture.lines[0].level, LogLevel::Warning);
        EXPECT_TRUE(capture.contains("ragged"));
    }
    {
        LogCapture capture;
        Log log(capture.sink());
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const Bytes file = riff({chunk("fmt ", fmtBody(3, 1, 48000, 32)),
                                 chunk("data", floats({0.5f, nan, inf, -0.5f}))});
        const auto clip = loadWavFromMemory(file, "noisy", log);
        ASSERT_TRUE(clip.has_value());
        // Each bad sample becomes silence in its own place, so the timing holds, and the two
        // together cost one warning. The comparison would fail on a leftover NaN, which never
        // equals itself.
        EXPECT_EQ(clip->samples, (std::vector<float>{0.5f, 0.0f, 0.0f, -0.5f}));
        ASSERT_EQ(capture.lines.size(), 1u);
        EXPECT_EQ(capture.lines[0].level, LogLevel::Warning);
    }
}

// One rejection case. Unlike in FormatCase, file holds the complete bytes, so headers can be
// damaged too.
struct BadCase {
    const char* label;
    Bytes file;
    const char* why;  // a fragment of the error line
};

TEST(WavLoader, RejectsBrokenFilesWithOneErrorLine) {
    // The intact file the damaged ones are cut from: 12 bytes of RIFF header, 24 of format chunk
    // and 208 of data chunk, 244 in all.
    const Bytes good =
        riff({chunk("fmt ", fmtBody(1, 1, 44100, 16)), chunk("data", Bytes(200, 0))});
    // The data header still promises 200 bytes, but 150 are left.
    Bytes cutData(good.begin(), good.end() - 50);
    Bytes cutHeader(good.begin(), good.begin() + 10);
    // Ends after the data chunk's id, before its size.
    Bytes cutChunkHeader(good.begin(), good.begin() + 12 + 24 + 4);
    Bytes fmtShort = fmtBody(1, 1, 44100, 16);
    // Drops the last field, the bits per sample.
    fmtShort.resize(14);
    Bytes badAlign = fmtBody(1, 2, 44100, 16);
    // Offset 12 is the low byte of the frame size; two 16-bit channels need 4, so 3 contradicts
    // the other fields.
    badAlign[12] = 3;
    Bytes rifx = good;
    std::memcpy(rifx.data(), "RIFX", 4);
    Bytes tinyRiffSize = good;
    // Zeroes the RIFF size at offsets 4 to 7 and leaves the chunks in place. The expected
    // complaint is a missing format, so chunks beyond the declared size must not count.
    std::memset(tinyRiffSize.data() + 4, 0, 4);
    Bytes avi = good;
    std::memcpy(avi.data() + 8, "AVI ", 4);
    const std::string text = "ID3 this is an mp3, honest";

    const std::vector<BadCase> cases = {
        {"truncated samples", cutData, "truncated"},
        {"truncated header", cutHeader, "truncated"},
        {"cut inside a chunk header", cutChunkHeader, "truncated"},
        {"not a RIFF file", Bytes(text.begin(), text.end()), "not a WAV file"},
        {"empty file", {}, "not a WAV file"},
        {"big-endian", rifx, "big-endian"},
        {"RIFF but not WAVE", avi, "not WAVE"},
        {"no format", riff({chunk("data", {0, 0})}), "no 'fmt ' chunk"},
        {"RIFF size shorter than its header", tinyRiffSize, "no 'fmt ' chunk"},
        {"RIFF size 0 and nothing after", Bytes(good.begin(), good.begin() + 12), "no 'fmt '"},
        {"no samples", riff({chunk("fmt ", fmtBody(1, 1, 44100, 16))}), "no 'data' chunk"},
        {"short format", riff({chunk("fmt ", fmtShort), chunk("data", {0, 0})}), "too short"},
        {"ADPCM", riff({chunk("fmt ", fmtBody(2, 1, 44100, 4)), chunk("data", {0, 0})}),
         "encoding 2"},
        {"six channels", riff({chunk("fmt ", fmtBody(1, 6, 44100, 16)), chunk("data", {0, 0})}),
         "6 channels"},
        {"12-bit", riff({chunk("fmt ", fmtBody(1, 1, 44100, 12)), chunk("data", {0, 0})}),
         "12-bit"},
        {"16-bit float", riff({chunk("fmt ", fmtBody(3, 1, 44100, 16)), chunk("data", {0, 0})}),
         "16-bit float"},
        {"zero rate", riff({chunk("fmt ", fmtBody(1, 1, 0, 16)), chunk("data", {0, 0})}),
         "sample rate 0"},
        {"frame size", riff({chunk("fmt ", badAlign), chunk("data", {0, 0, 0, 0})}), "frame size"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture capture;
        Log log(capture.sink());
        EXPECT_FALSE(loadWavFromMemory(c.file, "broken", log).has_value());
        // Stops here on a wrong count, since lines[0] is read next.
        ASSERT_EQ(capture.lines.size(), 1u);
        EXPECT_EQ(capture.lines[0].level, LogLevel::Error);
        EXPECT_TRUE(capture.contains("'broken'")) << capture.lines[0].text;
        EXPECT_TRUE(capture.contains(c.why)) << capture.lines[0].text;
    }
}

TEST(WavLoader, LoadsFromAFileNamedAfterItsStem) {
    const test::TempFolder temp("audio_wav_loader");
    const std::filesystem::path& dir = temp.path();
    const std::filesystem::path path = dir / "click.wav";
    const Bytes file = riff({chunk("fmt ", fmtBody(1, 1, 44100, 16)), chunk("data", {0x00, 0x40})});
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before loadWav opens the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));

    LogCapture capture;
    Log log(capture.sink());
    const auto clip = loadWav(path, log);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->name, "click");
    EXPECT_EQ(clip->samples, std::vector<float>{0.5f});

    const auto missing = loadWav(dir / "absent.wav", log);
    EXPECT_FALSE(missing.has_value());
    // Both loads share this capture, so a count of one also shows that the good load logged
    // nothing.
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_TRUE(capture.contains((dir / "absent.wav").string()));
}

}  // namespace
}  // namespace bw
