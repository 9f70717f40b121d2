// Checks the synthesised sounds as the game will load them: every clip name is there, each is a
// well-formed PCM WAV file, loud enough but never clipping, as short as its use needs, free of
// edge clicks, and the two loops join without a jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Chooses the edge check at the end of the test: a one-shot must begin and end near silence, while
// a loop's last sample must lie close to its first.
enum class Kind { OneShot, Loop };

struct Expected {
    const char* name;
    // Both bounds are inclusive.
    double minSeconds, maxSeconds;
    Kind kind = Kind::OneShot;
    // Decibels relative to full scale, compared with the loudest sample. At -6 the peak must pass
    // about 16400 of 32768; the -14 given to idle lowers that to about 6500.
    double quietestPeakDb = -6;  // a clip quieter than this is broken
};

// Every clip the game plays by name, with the length its use allows.
const Expected kSounds[] = {
    {"click", 0.02, 0.5},
    {"popOn", 0.05, 0.5},
    {"popOff", 0.05, 0.5},
    {"share", 0.1, 0.5},
    {"result", 1.0, 2.0},
    {"level", 0.6, 1.5},
    {"idle", 6.0, 10.0, Kind::Loop, -14},  // the barn's background, kept under the strokes
    {"m_idle", 2.0, 4.0, Kind::Loop},
    {"m1", 0.1, 1.0},
    {"m2", 0.1, 1.0},
    {"cow_start", 0.5, 2.5},
    {"goat_start", 0.5, 2.5},
    {"sheep_start", 0.5, 2.5},
    {"camel_start", 0.5, 2.5},
    {"elk_start", 0.5, 2.5},
    {"horse_start", 0.5, 2.5},
    {"cow_milk_1", 0.1, 0.6},
    {"cow_milk_2", 0.1, 0.6},
    {"cow_milk_3", 0.1, 0.6},
    {"goat_milk_1", 0.1, 0.6},
    {"goat_milk_2", 0.1, 0.6},
    {"goat_milk_3", 0.1, 0.6},
    {"sheep_milk_1", 0.1, 0.6},
    {"sheep_milk_2", 0.1, 0.6},
    {"sheep_milk_3", 0.1, 0.6},
    {"camel_milk_1", 0.1, 0.6},
    {"camel_milk_2", 0.1, 0.6},
    {"camel_milk_3", 0.1, 0.6},
    {"elk_milk_1", 0.1, 0.6},
    {"elk_milk_2", 0.1, 0.6},
    {"elk_milk_3", 0.1, 0.6},
    {"horse_milk_1", 0.1, 0.6},
    {"horse_milk_2", 0.1, 0.6},
    {"horse_milk_3", 0.1, 0.6},
    {"malin_1", 0.1, 0.6},
    {"malin_2", 0.1, 0.6},
    {"mandms_1", 0.1, 0.6},
    {"mandms_2", 0.1, 0.6},
    {"splash_1", 0.1, 0.6},
    {"splash_2", 0.1, 0.6},
    {"splash_3", 0.1, 0.6},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Expected. Without it a failure would show the parameter as raw bytes.
void PrintTo(const Expected& e, std::ostream* os) {
    *os << e.name;
}

// Little-endian read: 44 AC 00 00 gives 44100. The caller must make sure that four bytes exist at
// that offset. The top byte is widened to unsigned before the shift, because a value of 0x80 or
// more would otherwise move into the sign bit of an int.
std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t le16(const std::vector<unsigned char>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// What parse leaves behind, with the interleaved samples split by channel. parse sets the rate
// before it fills samples, so seconds() does not divide by zero once there are channels.
struct Clip {
    unsigned channels = 0, rate = 0;
    std::vector<std::vector<int>> samples;  // per channel
    double seconds() const { return samples.empty() ? 0 : double(samples[0].size()) / rate; }
};

// Parses a RIFF/WAVE file of 16-bit PCM; returns an empty string or what is wrong with it.
std::string parse(const std::vector<unsigned char>& b, Clip& clip) {
    // Twelve bytes cover the RIFF tag, the size field and the WAVE tag, so the fixed offsets read
    // next are in range.
    if (b.size() < 12) return "shorter than a RIFF header";
    if (std::string(b.begin(), b.begin() + 4) != "RIFF") return "does not start with RIFF";
    if (std::string(b.begin() + 8, b.begin() + 12) != "WAVE") return "is not a WAVE file";
    // The RIFF size leaves out the tag and the size field itself: a file of 1044 bytes must store
    // 1036.
    if (le32(b, 4) + 8u != b.size()) {
        return "RIFF size " + std::to_string(le32(b, 4)) + " does not match the file size " +
               std::to_string(b.size());
    }
    bool haveFormat = false, haveData = false;
    unsigned blockAlign = 0, bits = 0;
    std::size_t at = 12;
    // Walks the chunks by their eight-byte headers. Ids other than the two handled below are
    // stepped over, so extra metadata chunks do no harm.
    while (at + 8 <= b.size()) {
        const std::string id(b.begin() + at, b.begin() + at + 4);
        const std::uint32_t size = le32(b, at + 4);
        const std::size_t body = at + 8;
        // The reads inside a chunk body rely on this check having passed.
        if (body + size > b.size()) return "chunk '" + id + "' runs past the end of the file";
        if (id == "fmt ") {
            // The last field read from this chunk is the two bytes at offset 14, hence at least
            // 16.
            if (size < 16) return "format chunk too short";
            if (le16(b, body) != 1) return "not PCM (format " + std::to_string(le16(b, body)) + ")";
            clip.channels = le16(b, body + 2);
            clip.rate = le32(b, body + 4);
            blockAlign = le16(b, body + 12);
            bits = le16(b, body + 14);
            if (clip.channels != 1 && clip.channels != 2) return "neither mono nor stereo";
            if (clip.rate != 44100 && clip.rate != 48000) {
                return "sample rate " + std::to_string(clip.rate);
            }
            if (bits != 16) return std::to_string(bits) + " bits per sample, not 16";
            // Two bytes per sample: mono at 44100 needs a block align of 2 and a byte rate of
            // 88200, stereo 4 and 176400.
            if (blockAlign != clip.channels * 2 || le32(b, body + 8) != clip.rate * blockAlign) {
                return "block align or byte rate inconsistent with the format";
            }
            haveFormat = true;
        } else if (id == "data") {
            // blockAlign is still zero until a format chunk has been read, and the remainder taken
            // next would divide by it.
            if (!haveFormat) return "data chunk before the format chunk";
            // Whole frames give every channel the same number of samples and keep the two-byte
            // reads inside the chunk.
            if (size % blockAlign != 0) return "data size is not a whole number of frames";
            clip.samples.assign(clip.channels, {});
            for (std::size_t i = 0; i < size; i += 2) {
                // The cast brings back the sign: the bytes FF FF become -1 rather than 65535.
                const auto v = static_cast<std::int16_t>(le16(b, body + i));
                // i / 2 is the sample's number in the file; in stereo the even ones go to channel
                // 0 and the odd ones to channel 1.
                clip.samples[(i / 2) % clip.channels].push_back(v);
            }
            haveData = true;
        }
        // Chunks start at even offsets, and the pad byte is not counted in the size: a body of 5
        // bytes moves on by 6.
        at = body + size + (size & 1u);
    }
    // Catches one to seven leftover bytes, too few for a chunk header. An odd last chunk without
    // its pad byte ends here as well, since the position is then one past the end.
    if (at != b.size()) return "trailing bytes after the last chunk";
    if (!haveFormat) return "no format chunk";
    if (!haveData) return "no data chunk";
    return {};
}

// Adds nothing to the base class; it gives the parameterised test a name and its parameter type.
class Sounds : public ::testing::TestWithParam<Expected> {};

TEST_P(Sounds, IsAFinishedClip) {
    const Expected& e = GetParam();
    const std::string path = std::string(BW_GENERATED_ASSET_DIR) + "/sounds/" + e.name + ".wav";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " is missing (the bw_sounds target writes it)";
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    Clip clip;
    const std::string problem = parse(bytes, clip);
    // Stops here on a malformed file, as the measurements below would mean nothing on a
    // half-filled Clip.
    ASSERT_EQ(problem, "") << path;

    EXPECT_GE(clip.seconds(), e.minSeconds) << path;
    EXPECT_LE(clip.seconds(), e.maxSeconds) << path;

    int peak = 0;
    for (const auto& channel : clip.samples) {
        for (int s : channel)
            peak = std::max(peak, std::abs(s));
    }
    // A silent clip counts as a peak of 1, about -90 dB, because the logarithm of zero is minus
    // infinity. The upper limit of -1 dB allows a peak of roughly 29200.
    const double peakDb = 20.0 * std::log10(std::max(peak, 1) / 32768.0);
    EXPECT_LT(peakDb, -1.0) << path;
    EXPECT_GT(peakDb, e.quietestPeakDb) << path << " is far quieter than the rest";

    for (const auto& channel : clip.samples) {
        // Three samples give at least two steps, so front(), back() and the index into the sorted
        // steps below are valid.
        ASSERT_GT(channel.size(), 2u) << path;
        if (e.kind == Kind::OneShot) {
            // Ramps in and out: no step from silence at either end.
            EXPECT_LE(std::abs(channel.front()), 328) << path << " starts with a click";
            // 328 is about one hundredth of full scale.
            EXPECT_LE(std::abs(channel.back()), 328) << path << " ends with a click";
        } else {
            // Collects the size of each step between neighbouring samples, to learn how fast this
            // clip normally moves.
            std::vector<int> steps;
            for (std::size_t i = 1; i < channel.size(); ++i) {
                steps.push_back(std::abs(channel[i] - channel[i - 1]));
            }
            std::sort(steps.begin(), steps.end());
            // The 99.9th percentile rather than the largest step, so that a few stray jumps cannot
            // excuse a bad join. With 96000 steps the index is 95903, which leaves 96 entries
            // above it.
            const int typical = steps[static_cast<std::size_t>(0.999 * (steps.size() - 1))];
            EXPECT_LE(std::abs(channel.front() - channel.back()), typical)
                << path << " jumps where the loop joins";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Generated, Sounds, ::testing::ValuesIn(kSounds),
                         [](const ::testing::TestParamInfo<Expected>& info) {
                             // The clip name becomes the last part of the test's name. GoogleTest
                             // accepts letters, digits and underscores here and needs each name to
                             // be unique, so a new table entry must keep to that.
                             return std::string(info.param.name);
                         });

}  // namespace
