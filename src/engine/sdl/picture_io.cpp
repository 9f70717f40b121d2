/*
 * Turns picture files and PNG bytes into pixels, and pixels back into PNG bytes. Loads by file go
 * through loadPictureSurface, which reads the whole file first, so that one buffer serves the size
 * parser, the cache key and the decoder. SVG text is sized by svgNaturalSize and then rasterised,
 * while other formats are decoded at their own size. The surface ends up as ARGB8888, and
 * pictureFromSurface repacks it as RGBA for callers that want a Picture. The PNG functions work
 * purely in memory, with VectorSink collecting what the encoder writes.
 */
#include "engine/sdl/picture_io.h"

#include <SDL_image.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/base/compat.h"
#include "engine/base/file.h"
#include "engine/sdl/picture_surface.h"

namespace bw {

namespace fs = std::filesystem;

namespace {

// Limit in pixels for each side of a rasterised SVG. At 4 bytes a pixel, 8192 x 8192 already takes
// 256 MiB.
constexpr int kMaxPictureSide = 8192;

// Compares in lower case, so "MAP.SVG" counts too. The unsigned char parameter matters:
// std::tolower is undefined for negative values, which a plain char may hold for non-ASCII bytes.
bool hasSvgExtension(const fs::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".svg";
}

// Returns a view into the same characters, so pointers taken from the result stay within the
// caller's text. Text of nothing but spaces gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// A length in px; nothing for relative units (%, em) or garbage.
std::optional<float> parseLength(std::string_view text) {
    text = trim(text);
    float value = 0;
    auto [end, ec] = bw::fromChars(text.data(), text.data() + text.size(), value);
    // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
    if (ec != std::errc() || !(value > 0)) return std::nullopt;
    // Whatever follows the number is the unit: "12pt" leaves "pt" and gives 12 * 96 / 72 = 16,
    // while "50%" leaves "%" and falls through to nothing.
    const std::string_view unit = trim(std::string_view(end, text.data() + text.size() - end));
    if (unit.empty() || unit == "px") return value;
    if (unit == "pt") return value * 96.0f / 72.0f;
    if (unit == "pc") return value * 16.0f;
    if (unit == "in") return value * 96.0f;
    if (unit == "cm") return value * 96.0f / 2.54f;
    if (unit == "mm") return value * 96.0f / 25.4f;
    return std::nullopt;
}

// Reads the four viewBox numbers, separated by spaces or commas, and returns the last two: "0 0 24
// 12" gives 24 x 12. The origin is parsed only to get past it. Fewer than four numbers, or a side
// that is not positive, gives nothing.
std::optional<Vec2> viewBoxSize(std::string_view text) {
    float v[4] = {};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (float& f : v) {
        while (p < end && (std::isspace(static_cast<unsigned char>(*p)) || *p == ','))
            ++p;
        auto [next, ec] = bw::fromChars(p, end, f);
        if (ec != std::errc()) return std::nullopt;
        p = next;
    }
    if (!(v[2] > 0 && v[3] > 0)) return std::nullopt;
    return Vec2{v[2], v[3]};
}

// The reader points into the string without copying it, so the string must stay alive and
// unchanged until the reader is closed.
SDL_RWops* memoryReader(const std::string& data) {
    return SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
}

// An SDL_RWops that writes into a vector; the sink must outlive it.
struct VectorSink {
    std::vector<std::uint8_t> bytes;
    Sint64 position = 0;

    static VectorSink& of(SDL_RWops* ops) {
        return *static_cast<VectorSink*>(ops->hidden.unknown.data1);
    }

    SDL_RWops* open() {
        SDL_RWops* rw = SDL_AllocRW();
        if (!rw) return nullptr;
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->hidden.unknown.data1 = this;
        rw->size = [](SDL_RWops* ops) -> Sint64 {
            return static_cast<Sint64>(of(ops).bytes.size());
        };
        rw->seek = [](SDL_RWops* ops, Sint64 offset, int whence) -> Sint64 {
            VectorSink& sink = of(ops);
            const auto size = static_cast<Sint64>(sink.bytes.size());
            const Sint64 base =
                whence == RW_SEEK_SET ? 0 : (whence == RW_SEEK_CUR ? sink.position : size);
            // A refused seek leaves the position as it was. Seeking past the end is allowed, and a
            // later write fills the gap with zeros.
            if (base + offset < 0) return SDL_SetError("Seek before the start");
            sink.position = base + offset;
            return sink.position;
        };
        rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        // Overwrites from the current position and grows the vector only when the write runs past
        // its end: with 10 bytes held and the position at 8, writing 4 makes it 12 long. The
        // result counts objects, not bytes, as SDL expects.
        rw->write = [](SDL_RWops* ops, const void* ptr, size_t size, size_t num) -> size_t {
            VectorSink& sink = of(ops);
            const size_t count = size * num;
            const auto end = static_cast<size_t>(sink.position) + count;
            if (end > sink.bytes.size()) sink.bytes.resize(end);
            if (count) std::memcpy(sink.bytes.data() + sink.position, ptr, count);
            sink.position = static_cast<Sint64>(end);
            return num;
        };
        // Frees only the SDL handle. The bytes belong to the sink and can still be read after the
        // encoder has closed the stream.
        rw->close = [](SDL_RWops* ops) -> int {
            SDL_FreeRW(ops);
            return 0;
        };
        return rw;
    }
};

}  // namespace

std::optional<Vec2> svgNaturalSize(std::string_view svg) {
    pugi::xml_document doc;
    // Only the root's attributes matter: no text, comments or entities are kept. A document
    // cut off after the root's start tag still has that element, and its size.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(svg.data(), svg.size(), pugi::parse_minimal);
    if (!parsed && parsed.status != pugi::status_end_element_mismatch) return std::nullopt;
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "svg") return std::nullopt;
    const pugi::xml_attribute widthText = root.attribute("width");
    const pugi::xml_attribute heightText = root.attribute("height");
    const pugi::xml_attribute boxText = root.attribute("viewBox");
    // From here on 0 stands for a dimension that is absent, relative or unparsable, so all three
    // cases fall back to the viewBox.
    const float width = widthText ? parseLength(widthText.value()).value_or(0.0f) : 0.0f;
    const float height = heightText ? parseLength(heightText.value()).value_or(0.0f) : 0.0f;
    const Vec2 box = boxText ? viewBoxSize(boxText.value()).value_or(Vec2{}) : Vec2{};
    if (width > 0 && height > 0) return Vec2{width, height};
    // viewBoxSize gives either two positive sides or nothing, so testing x also covers the
    // divisions by box.x and box.y below.
    if (!(box.x > 0)) return std::nullopt;
    // One given dimension keeps the viewBox's proportions.
    if (width > 0) return Vec2{width, width * box.y / box.x};
    // With a viewBox of 24 x 12 and a height of 30, the width becomes 30 * 24 / 12 = 60.
    if (height > 0) return Vec2{height * box.x / box.y, height};
    return box;
}

// An SVG is only parsed here, not rasterised, whereas a bitmap is decoded in full to learn its
// size. The error text is dropped, and callers see just an empty result.
std::optional<Vec2> pictureFileSize(const fs::path& file) {
    if (hasSvgExtension(file)) {
        auto data = readWholeFile(file);
        if (!data) return std::nullopt;
        return svgNaturalSize(*data);
    }
    std::string error;
    sdl::SurfacePtr surface = sdl::loadPictureSurface(file, 0, 0, error);
    if (!surface) return std::nullopt;
    return Vec2{static_cast<float>(surface->w), static_cast<float>(surface->h)};
}

namespace sdl {

SurfacePtr loadPictureSurface(const fs::path& file, int width, int height, std::string& error,
                              const PictureCache* cache) {
    auto data = readWholeFile(file);
    if (!data) {
        error = "Could not read the picture " + file.string() + ".";
        return nullptr;
    }
    SurfacePtr loaded;
    if (hasSvgExtension(file)) {
        // Pixels kept at an asked size were rasterised from this very content: no need to read
        // its size again.
        if (cache && width > 0 && height > 0 && width <= kMaxPictureSide &&
            height <= kMaxPictureSide)
            if (SurfacePtr kept = cache->find(*data, width, height)) return kept;
        // Needed even when a size was asked for, since an SVG without a usable size of its own is
        // refused either way.
        const auto natural = svgNaturalSize(*data);
        if (!natural) {
            error = "The picture " + file.string() + " is not an SVG with a width and height.";
            return nullptr;
        }
        // Both sides must be given. If either is 0, the other is ignored and the natural size is
        // used for both.
        const bool asked = width > 0 && height > 0;
        if (!asked) {
            // Rounds up so that a fractional edge is not cut off: 24.2 becomes 25. Capping at 1e6
            // keeps the conversion to int in range, and such a value still exceeds the limit
            // checked next.
            width = std::max(1, static_cast<int>(std::ceil(std::min(natural->x, 1e6f))));
            height = std::max(1, static_cast<int>(std::ceil(std::min(natural->y, 1e6f))));
        }
        if (width > kMaxPictureSide || height > kMaxPictureSide) {
            error = "The picture " + file.string() + " was asked for at " + std::to_string(width) +
                    "x" + std::to_string(height) + " pixels, more than the limit of " +
                    std::to_string(kMaxPictureSide) + ".";
            return nullptr;
        }
        // A natural size is known only now, so this is its first lookup; an asked size has already
        // missed above.
        if (cache && !asked)
            if (SurfacePtr kept = cache->find(*data, width, height)) return kept;
        RwPtr rw(memoryReader(*data));
        if (rw) loaded.reset(IMG_LoadSizedSVG_RW(rw.get(), width, height));
        // The rasteriser scales x and y alike; stretch when the asked proportions differ.
        if (loaded && (loaded->w != width || loaded->h != height)) {
            SurfacePtr exact(
                SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
            if (exact) {
                // Without this the blit would blend onto the new surface's transparent black:
                // white at alpha 128 would come out as mid grey at alpha 128. Plain copying keeps
                // colour and alpha as they are.
                SDL_SetSurfaceBlendMode(loaded.get(), SDL_BLENDMODE_NONE);
                SDL_BlitScaled(loaded.get(), nullptr, exact.get(), nullptr);
                loaded = std::move(exact);
            }
        }
    } else {
        SDL_RWops* rw = memoryReader(*data);
        // The requested size plays no part for bitmaps. The 1 hands the reader to SDL_image, which
        // closes it whether or not decoding succeeds.
        loaded.reset(IMG_Load_RW(rw, 1));
    }
    if (!loaded) {
        error = "Could not decode the picture " + file.string() + " (" + SDL_GetError() + ").";
        return nullptr;
    }
    if (loaded->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!converted) {
            error = "Could not convert the picture " + file.string() + " (" + SDL_GetError() + ").";
            return nullptr;
        }
        loaded = std::move(converted);
    }
    // Comes after the conversion because the cache takes ARGB8888 pixels. Hits returned earlier,
    // so only freshly rasterised pictures are written.
    if (cache && hasSvgExtension(file)) cache->keep(*data, *loaded, file.string());
    return loaded;
}

bool surfaceOpaque(const SDL_Surface& s) {
    if (s.format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    for (int y = 0; y < s.h; ++y) {
        // The pitch is in bytes and may include padding after the last pixel, so rows are stepped
        // as bytes before being read as 32-bit pixels.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * s.pitch);
        for (int x = 0; x < s.w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// The target rows are packed at 4 bytes a pixel, so any padding in the surface's pitch is dropped.
Picture pictureFromSurface(SDL_Surface& surface) {
    Picture picture(surface.w, surface.h);
    SDL_ConvertPixels(surface.w, surface.h, surface.format->format, surface.pixels, surface.pitch,
                      SDL_PIXELFORMAT_RGBA32, picture.rgba.data(), surface.w * 4);
    return picture;
}

}  // namespace sdl

std::optional<Picture> loadPicture(const fs::path& file, int width, int height,
                                   std::string& error) {
    sdl::SurfacePtr surface = sdl::loadPictureSurface(file, width, height, error);
    if (!surface) return std::nullopt;
    return sdl::pictureFromSurface(*surface);
}

std::optional<std::vector<std::uint8_t>> encodePng(const Picture& picture) {
    // SDL will read width * height * 4 bytes straight from the vector, so a buffer of another
    // length must be refused first. A 640 x 480 picture needs 1,228,800 bytes. The cast comes
    // first so that the product is computed in size_t.
    if (picture.empty() ||
        picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
        return std::nullopt;
    // SDL only reads through the pointer; the surface does not own the pixels.
    sdl::SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(picture.rgba.data()), picture.width, picture.height, 32,
        picture.width * 4, SDL_PIXELFORMAT_RGBA32));
    if (!surface) return std::nullopt;
    VectorSink sink;
    SDL_RWops* rw = sink.open();
    if (!rw) return std::nullopt;
    const int rc = IMG_SavePNG_RW(surface.get(), rw, 1);
    if (rc != 0 || sink.bytes.empty()) return std::nullopt;
    // A member of a local is not moved implicitly on return, so std::move avoids copying the
    // encoded bytes.
    return std::move(sink.bytes);
}

// The reader borrows the caller's bytes just for this call; the returned picture holds its own
// pixels.
std::optional<Picture> decodePng(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return std::nullopt;
    sdl::SurfacePtr surface(IMG_LoadTyped_RW(rw, 1, "PNG"));
    if (!surface) return std::nullopt;
    return sdl::pictureFromSurface(*surface);
}

}  // namespace bw
