#include "engine/sdl/picture_cache.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/sdl/renderer.h"

namespace bw {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[4] = {'B', 'W', 'P', 'X'};
constexpr std::uint32_t kVersion = 1;

// What precedes an entry's pixels (ARGB8888, top row first, no padding).
struct Header {
    char magic[4];
    std::uint32_t version;
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t content;   // hash of the picture file, against a clash of names
    std::uint64_t checksum;  // hash of the pixels
};

std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

}  // namespace

std::uint64_t PictureCache::hash(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint64_t a = 0x9e3779b97f4a7c15ULL ^ size, b = 0x632be59bd9b4e019ULL;
    std::size_t i = 0;
    // Two lanes of 8 bytes a step keep this near memory speed for megabytes of pixels.
    for (; i + 16 <= size; i += 16) {
        std::uint64_t x, y;
        std::memcpy(&x, p + i, 8);
        std::memcpy(&y, p + i + 8, 8);
        a = (a ^ x) * 0x87c37b91114253d5ULL;
        a = (a << 31) | (a >> 33);
        b = (b ^ y) * 0x4cf5ad432745937fULL;
        b = (b << 29) | (b >> 35);
    }
    // Up to 15 bytes are left: a whole 8-byte word, then the rest (under 8) in a zeroed one.
    if (i + 8 <= size) {
        std::uint64_t x;
        std::memcpy(&x, p + i, 8);
        a = mix(a ^ x);
        i += 8;
    }
    std::uint64_t tail = 0;
    if (size > i) std::memcpy(&tail, p + i, size - i);
    return mix(a ^ mix(b ^ mix(tail)));
}

PictureCache::PictureCache(fs::path folder, Log& log) : folder_(std::move(folder)), log_(log) {}

fs::path PictureCache::entryFile(std::string_view content, int width, int height) const {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%dx%d.argb",
                  static_cast<unsigned long long>(hash(content.data(), content.size())), width,
                  height);
    return folder_ / name;
}

void PictureCache::reportOnce(const std::string& message) const {
    if (!reported_.exchange(true)) log_.warning(message);
}

sdl::SurfacePtr PictureCache::find(std::string_view content, int width, int height) const {
    if (width <= 0 || height <= 0) return nullptr;
    const fs::path file = entryFile(content, width, height);
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;  // not kept yet
    Header header{};
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    const auto pixelBytes = rowBytes * static_cast<std::size_t>(height);
    std::error_code ec;
    const auto fileSize = fs::file_size(file, ec);
    sdl::SurfacePtr surface;
    bool good = !ec && fileSize == sizeof header + pixelBytes &&
                in.read(reinterpret_cast<char*>(&header), sizeof header) &&
                std::memcmp(header.magic, kMagic, 4) == 0 && header.version == kVersion &&
                header.width == static_cast<std::uint32_t>(width) &&
                header.height == static_cast<std::uint32_t>(height) &&
                header.content == hash(content.data(), content.size());
    if (good) {
        surface.reset(
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!surface) return nullptr;
        auto* pixels = static_cast<char*>(surface->pixels);
        if (static_cast<std::size_t>(surface->pitch) == rowBytes) {
            good = static_cast<bool>(in.read(pixels, static_cast<std::streamsize>(pixelBytes)));
        } else {
            for (int y = 0; good && y < height; ++y)
                good = static_cast<bool>(
                    in.read(pixels + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                            static_cast<std::streamsize>(rowBytes)));
        }
        if (good) {
            std::uint64_t sum = 0;
            if (static_cast<std::size_t>(surface->pitch) == rowBytes) {
                sum = hash(pixels, pixelBytes);
            } else {
                std::string packed;
                for (int y = 0; y < height; ++y)
                    packed.append(pixels + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                                  rowBytes);
                sum = hash(packed.data(), packed.size());
            }
            good = sum == header.checksum;
        }
    }
    if (good) return surface;
    reportOnce("The picture cache entry " + file.string() +
               " is damaged; the picture is rasterised again.");
    return nullptr;
}

void PictureCache::keep(std::string_view content, SDL_Surface& pixels) const {
    if (!writable_ || pixels.format->format != SDL_PIXELFORMAT_ARGB8888) return;
    std::error_code ec;
    std::call_once(created_, [&] { fs::create_directories(folder_, ec); });
    const fs::path file = entryFile(content, pixels.w, pixels.h);
    // Written aside and renamed, so a reader (another copy of the game) never sees half a file.
    static std::atomic<unsigned> serial{0};
    fs::path temporary = file;
    temporary += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    const auto rowBytes = static_cast<std::size_t>(pixels.w) * 4;
    const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(pixels.h);
    // Rows without padding are written as they lie; others are packed first.
    std::string packed;
    const char* data = static_cast<const char*>(pixels.pixels);
    if (static_cast<std::size_t>(pixels.pitch) != rowBytes) {
        packed.reserve(pixelBytes);
        for (int y = 0; y < pixels.h; ++y)
            packed.append(data + static_cast<std::ptrdiff_t>(y) * pixels.pitch, rowBytes);
        data = packed.data();
    }
    Header header{};
    std::memcpy(header.magic, kMagic, 4);
    header.version = kVersion;
    header.width = static_cast<std::uint32_t>(pixels.w);
    header.height = static_cast<std::uint32_t>(pixels.h);
    header.content = hash(content.data(), content.size());
    header.checksum = hash(data, pixelBytes);
    bool ok = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        ok = out && out.write(reinterpret_cast<const char*>(&header), sizeof header) &&
             out.write(data, static_cast<std::streamsize>(pixelBytes));
        if (ok) {
            out.close();
            ok = !out.fail();
        }
    }
    if (ok) fs::rename(temporary, file, ec);
    if (!ok || ec) {
        fs::remove(temporary, ec);
        writable_ = false;
        reportOnce("Could not keep rasterised pictures in " + folder_.string() +
                   "; they are rasterised again at the next start.");
    }
}

fs::path defaultPictureCacheFolder(const EnvLookup& env) {
    if (auto xdg = env("XDG_CACHE_HOME"); xdg && fs::path(*xdg).is_absolute())
        return fs::path(*xdg) / "brindlewick" / "pictures";
    const fs::path home = homeFolder(env);
    if (home.empty()) return {};  // nowhere to keep them: no disk cache
    return home / ".cache" / "brindlewick" / "pictures";
}

fs::path defaultPictureCacheFolder() {
    return defaultPictureCacheFolder(processEnvironment());
}

}  // namespace bw
