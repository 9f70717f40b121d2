/*
 * Turns the bytes of a RIFF/WAVE file into an AudioClip of interleaved floats. Both loaders end in
 * WavReader::read, which walks the chunk list to find the format and the sample data, has
 * parseFormat vet the format, and then runs decodeSample over the data. That order matters:
 * decodeSample and the frame arithmetic check nothing themselves and rely on what parseFormat let
 * through. Input the reader rejects goes through fail, which logs one error and gives the empty
 * result, while a partial last frame or non-finite samples cost only a warning.
 */
#include "engine/audio/clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/base/file.h"

namespace bw {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxSampleRate = 768000;

// Little-endian: the bytes 0x44 0xAC give 0xAC44, which is 44100. The caller must have checked
// that two bytes are there.
std::uint16_t readU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned before its shift, because a top byte of 0x80 or more shifted by
// 24 would not fit a signed int.
std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Compares exactly four bytes, so a shorter id needs its padding space, as in "fmt ".
bool hasId(const std::uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

// Makes a chunk id fit for a log line: bytes outside printable ASCII become '?', so a damaged file
// cannot put control characters into the message.
std::string chunkName(const std::uint8_t* p) {
    std::string id;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(p[i]);
        id += (c >= 32 && c < 127) ? c : '?';
    }
    return id;
}

// Filled by parseFormat; its values may be relied on only after that has returned true.
struct Format {
    std::uint16_t tag = 0;  // PCM or float once the extensible header is resolved
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Decodes one sample of `bytes` width and encoding at p into [-1, 1] (floats pass through).
float decodeSample(const std::uint8_t* p, const Format& f) {
    if (f.tag == kFormatFloat) {
        if (f.bits == 32) {
            float v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
        double v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v);
    }
    switch (f.bits) {
        case 8:
            // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
            // gives about 0.992.
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<std::int16_t>(readU16(p)) / 32768.0f;
        case 24: {
            std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
            // Extends the sign of the 24-bit value by hand: the bytes FF FF FF read as 16777215,
            // and taking away 16777216 leaves -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v / 8388608.0);
        }
        default:
            // Only 32-bit integers get here, since parseFormat admits no other width. The division
            // is done in double because a float cannot hold all 32 bits, so the value is rounded
            // just once, at the end.
            return static_cast<float>(static_cast<std::int32_t>(readU32(p)) / 2147483648.0);
    }
}

// Reads one WAV image. It only borrows the bytes and the log, so both must outlive it.
class WavReader {
  public:
    WavReader(std::span<const std::uint8_t> bytes, std::string label, Log& log)
        : bytes_(bytes), label_(std::move(label)), log_(log) {}

    std::optional<AudioClip> read(std::string name) {
        const std::uint8_t* data = bytes_.data();
        const std::size_t size = bytes_.size();
        if (size < 4 || !(hasId(data, "RIFF") || hasId(data, "RIFX") || hasId(data, "RF64")))
            return fail("it is not a WAV file (no RIFF header)");
        if (size < 12) return fail("the file is truncated inside its RIFF header");
        if (hasId(data, "RIFX")) return fail("big-endian RIFX WAV files are not supported");
        if (hasId(data, "RF64")) return fail("64-bit RF64 WAV files are not supported");
        if (!hasId(data + 8, "WAVE")) return fail("it is a RIFF file but not WAVE audio");

        // A RIFF size beyond the file is left to the chunk checks, which say what is missing; one
        // shorter than its own header must not put the end before the first chunk.
        const std::size_t riffEnd =
            std::clamp<std::size_t>(static_cast<std::size_t>(readU32(data + 4)) + 8, 12, size);

        const std::uint8_t* fmt = nullptr;
        std::size_t fmtSize = 0;
        const std::uint8_t* pcm = nullptr;
        std::size_t pcmSize = 0;
        std::size_t at = 12;
        // `at` never passes riffEnd, which keeps this unsigned subtraction from wrapping round.
        // Eight bytes is a chunk header: the id and the size.
        while (riffEnd - at >= 8) {
            const std::uint8_t* header = data + at;
            const std::size_t chunkSize = readU32(header + 4);
            at += 8;
            // Compared with the bytes left rather than by adding to `at`, so a huge declared size
            // cannot overflow. The limit is the real file size, so a chunk may run past the
            // declared RIFF size as long as its bytes exist.
            if (chunkSize > size - at) {
                return fail("the file is truncated (the '" + chunkName(header) +
                            "' chunk declares " + std::to_string(chunkSize) + " bytes but " +
                            std::to_string(size - at) + " remain)");
            }
            // The first chunk of each kind wins and later duplicates are skipped. Parsing waits
            // until the loop is over, so 'data' may come before 'fmt '.
            if (hasId(header, "fmt ") && !fmt) {
                fmt = data + at;
                fmtSize = chunkSize;
            } else if (hasId(header, "data") && !pcm) {
                pcm = data + at;
                pcmSize = chunkSize;
            }
            // Odd-sized chunks are followed by a pad byte, which a last chunk may lack.
            at += chunkSize + (chunkSize & 1);
            if (at > riffEnd) at = riffEnd;
        }
        // One to seven bytes remain, too few for another header. If a needed chunk was not found,
        // the file is then reported as cut off rather than as lacking that chunk.
        const bool leftover = at < riffEnd;
        if (!fmt) return fail(leftover ? "the file is truncated" : "it has no 'fmt ' chunk");
        if (!pcm) return fail(leftover ? "the file is truncated" : "it has no 'data' chunk");

        Format format;
        if (!parseFormat(fmt, fmtSize, format)) return std::nullopt;

        // parseFormat has made sure blockAlign is not zero. With 4-byte frames, 1003 bytes give
        // 250 frames and the last 3 bytes are dropped; an empty 'data' chunk gives a clip with no
        // frames.
        std::size_t frames = pcmSize / static_cast<std::size_t>(format.blockAlign);
        if (pcmSize % static_cast<std::size_t>(format.blockAlign) != 0) {
            log_.warning("Sound '" + label_ + "' ends in a partial frame; it is dropped.");
        }

        AudioClip clip;
        clip.name = std::move(name);
        clip.sampleRate = format.sampleRate;
        clip.channels = format.channels;
        clip.samples.resize(frames * static_cast<std::size_t>(format.channels));
        // Samples lie back to back, since parseFormat requires the frame size to equal channels
        // times this width; sample i therefore starts at i * width.
        const std::size_t width = static_cast<std::size_t>(format.bits / 8);
        std::size_t nonFinite = 0;
        for (std::size_t i = 0; i < clip.samples.size(); ++i) {
            float v = decodeSample(pcm + i * width, format);
            // A NaN or infinity left in the clip would spread through interpolation and into the
            // sum of all voices in the mixer.
            if (!std::isfinite(v)) {
                v = 0.0f;
                ++nonFinite;
            }
            clip.samples[i] = v;
        }
        if (nonFinite > 0) {
            log_.warning("Sound '" + label_ + "' holds " + std::to_string(nonFinite) +
                         " samples that are not numbers; they play as silence.");
        }
        return clip;
    }

    // Returns nullopt so that read can log and leave in one statement; parseFormat ignores the
    // result and returns false instead.
    std::nullopt_t fail(const std::string& why) {
        log_.error("Cannot load sound '" + label_ + "': " + why + ".");
        return std::nullopt;
    }

  private:
    // Fills `f` and checks it field by field. Each false return has already logged its reason, so
    // the caller must not log again.
    bool parseFormat(const std::uint8_t* p, std::size_t size, Format& f) {
        if (size < 16) {
            fail("its 'fmt ' chunk is " + std::to_string(size) + " bytes, too short");
            return false;
        }
        f.tag = readU16(p);
        f.channels = readU16(p + 2);
        // Capped before the cast so that a rate above the int range stays positive; the range
        // check below then rejects it.
        f.sampleRate = static_cast<int>(std::min<std::uint32_t>(readU32(p + 4), 0x7fffffff));
        f.blockAlign = readU16(p + 12);
        f.bits = readU16(p + 14);
        // The sub-format GUID takes bytes 24 to 39, hence the 40-byte minimum.
        if (f.tag == kFormatExtensible) {
            if (size < 40) {
                fail("its extensible 'fmt ' chunk is " + std::to_string(size) +
                     " bytes, too short");
                return false;
            }
            // The sub-format GUID starts with the plain format tag.
            f.tag = readU16(p + 24);
        }
        if (f.tag != kFormatPcm && f.tag != kFormatFloat) {
            fail("it uses encoding " + std::to_string(f.tag) +
                 "; only PCM integer and float samples are supported");
            return false;
        }
        if (f.channels != 1 && f.channels != 2) {
            fail("it has " + std::to_string(f.channels) +
                 " channels; only mono and stereo are supported");
            return false;
        }
        if (f.sampleRate <= 0 || f.sampleRate > kMaxSampleRate) {
            fail("its sample rate " + std::to_string(f.sampleRate) + " Hz is out of range");
            return false;
        }
        const bool intOk =
            f.tag == kFormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
        const bool floatOk = f.tag == kFormatFloat && (f.bits == 32 || f.bits == 64);
        if (!intOk && !floatOk) {
            fail("it has " + std::to_string(f.bits) + "-bit " +
                 (f.tag == kFormatFloat ? "float" : "integer") +
                 " samples, which are not supported");
            return false;
        }
        // Two channels of 24 bits must give 6 bytes. This also rules out containers wider than
        // their samples, which the tightly packed decoding in read could not step through.
        if (f.blockAlign != f.channels * f.bits / 8) {
            fail("its frame size of " + std::to_string(f.blockAlign) + " bytes does not match " +
                 std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits");
            return false;
        }
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::string label_;
    Log& log_;
};

}  // namespace

std::optional<AudioClip> loadWav(const std::filesystem::path& path, Log& log) {
    const std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes) {
        log.error("Cannot load sound '" + path.string() + "': the file cannot be read.");
        return std::nullopt;
    }
    // The view points into `bytes`, which stays alive until read has copied the samples into the
    // clip.
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                             bytes->size());
    return WavReader(view, path.string(), log).read(path.stem().string());
}

std::optional<AudioClip> loadWavFromMemory(std::span<const std::uint8_t> bytes, std::string name,
                                           Log& log) {
    // Copied first, because `name` itself is moved into the clip while the label is still needed
    // for messages.
    std::string label = name;
    return WavReader(bytes, std::move(label), log).read(std::move(name));
}

}  // namespace bw
