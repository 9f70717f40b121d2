/*
 * Moves pictures between files, memory and the rendered frame, leaving decoding, encoding and
 * capture to the render backend. The region functions take rectangles measured from the
 * bottom-left while pixel rows are stored top first, so each copy flips the row index.
 * cropRegion() does the clipping for both readRegion(), which pads the result back to the full
 * size, and captureScreenRegion(), which does not.
 */
#include "engine/ui/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace bw {

namespace fs = std::filesystem;

std::optional<Picture> loadPicture(RenderBackend& render, const std::string& path, Log& log) {
    std::string error;
    std::optional<Picture> picture = render.loadPicture(path, error);
    if (!picture) {
        // The backend's own message is preferred; the general one covers a failure that left the
        // text empty.
        log.error(error.empty() ? "Could not read the picture " + path + "." : error);
        return std::nullopt;
    }
    return picture;
}

bool writePng(RenderBackend& render, const Picture& picture, const fs::path& path, Log& log) {
    if (picture.empty()) {
        log.error("There is no picture to write to " + path.string() + ": it is empty.");
        return false;
    }
    const auto png = render.encodePng(picture);
    if (!png) {
        log.error("The picture for " + path.string() + " cannot be encoded as PNG.");
        return false;
    }
    // A failure to make the folders is not tested here: the stream below then cannot open, and
    // that is reported.
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // Written beside the target and moved over it, so a failed write leaves the old file.
    fs::path temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png->data()),
                  static_cast<std::streamsize>(png->size()));
        // Closing flushes the buffer, so the one test below covers a failed open, write or flush.
        // It also releases the file before the rename.
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            log.error("Could not write the picture " + path.string() + ".");
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        log.error("Could not write the picture " + path.string() + ".");
        return false;
    }
    return true;
}

// Alpha is not compared. A 100 x 200 picture with 10 matching rows at the top and 10 at the bottom
// gives 20.
int edgeBarLines(const Picture& picture, Color color, float tolerance) {
    if (picture.empty()) return 0;
    const auto same = [&](int x, int y) {
        const Color c = picture.at(x, y);
        return std::abs(c.r - color.r) <= tolerance && std::abs(c.g - color.g) <= tolerance &&
               std::abs(c.b - color.b) <= tolerance;
    };
    const auto row = [&](int y) {
        for (int x = 0; x < picture.width; ++x)
            if (!same(x, y)) return false;
        return true;
    };
    const auto column = [&](int x) {
        for (int y = 0; y < picture.height; ++y)
            if (!same(x, y)) return false;
        return true;
    };
    int bars = 0;
    int top = 0;
    while (top < picture.height && row(top))
        ++top;
    bars += top;
    if (top == picture.height) return bars;  // one colour all over: every row is a bar
    // Row `top` is known to differ, so stopping above it keeps any row from being counted twice.
    for (int y = picture.height - 1; y > top && row(y); --y)
        ++bars;
    for (int x = 0; x < picture.width && column(x); ++x)
        ++bars;
    // Needs no guard against meeting the left count: row `top` holds a differing pixel, and its
    // column stops both loops.
    for (int x = picture.width - 1; x >= 0 && column(x); --x)
        ++bars;
    return bars;
}

// The negated comparisons also turn away a NaN width or height, which `<= 0` would let through.
Picture cropRegion(const Picture& picture, Rect region) {
    if (picture.empty() || !(region.w > 0) || !(region.h > 0) || !std::isfinite(region.x) ||
        !std::isfinite(region.y))
        return {};
    // Each value is cut to a whole pixel, then the rectangle is clipped to the picture.
    const auto whole = [](float v) {
        // Clamped before the cast, since converting a float outside the integer's range is
        // undefined. An infinite width becomes 1e9 and is then clipped to the picture.
        return static_cast<long long>(std::clamp(std::floor(v), -1e9f, 1e9f));
    };
    const long long x0 = std::max(0LL, whole(region.x));
    const long long y0 = std::max(0LL, whole(region.y));
    const long long x1 = std::min<long long>(picture.width, whole(region.x) + whole(region.w));
    const long long y1 = std::min<long long>(picture.height, whole(region.y) + whole(region.h));
    if (x1 <= x0 || y1 <= y0) return {};
    Picture out(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    const std::size_t rowBytes = static_cast<std::size_t>(out.width) * 4;
    for (int row = 0; row < out.height; ++row) {
        // Output row 0 is the region's top: y1 - 1 counted from the bottom.
        const long long fromBottom = y1 - 1 - row;
        // In a picture 10 high, a region with y 2 and h 3 has y1 = 5: row 0 is 4 from the bottom,
        // which is stored row 5, and the last row is stored row 7.
        const long long fromTop = picture.height - 1 - fromBottom;
        const std::uint8_t* src =
            &picture.rgba[(static_cast<std::size_t>(fromTop) * picture.width + x0) * 4];
        std::memcpy(&out.rgba[row * rowBytes], src, rowBytes);
    }
    return out;
}

Picture readRegion(const Picture& picture, Rect region) {
    const auto size = [](float v) {
        // Fractions are cut off, and a NaN, infinite or negative size counts as 0.
        return std::isfinite(v) && v > 0 ? static_cast<int>(std::min(v, 1e8f)) : 0;
    };
    Picture out(size(region.w), size(region.h));
    const Picture part = cropRegion(picture, {region.x, region.y, static_cast<float>(out.width),
                                              static_cast<float>(out.height)});
    // `out` starts zeroed, so it is already fully transparent. Leaving here also keeps a
    // non-finite or far-off x or y from reaching the casts below, because cropRegion() returns
    // nothing for those.
    if (out.empty() || part.empty()) return out;
    // Where the clipped part starts within the region, from the region's bottom-left.
    const long long x0 = static_cast<long long>(std::floor(region.x));
    const long long y0 = static_cast<long long>(std::floor(region.y));
    // Columns of the region that lie left of the picture: x = -3 gives 3, and x = 5 gives 0.
    const long long dx = std::max(0LL, x0) - x0;
    const long long dy = std::max(0LL, y0) - y0;
    const std::size_t rowBytes = static_cast<std::size_t>(part.width) * 4;
    // With a region 10 high at y = -2 and a part 8 high, dy is 2: part rows 0 to 7 land on output
    // rows 0 to 7, and the bottom two stay transparent.
    for (int row = 0; row < part.height; ++row) {
        // Part row 0 is its top: dy + part.height - 1 up from the region's bottom.
        const long long outRow = out.height - 1 - (dy + part.height - 1 - row);
        std::memcpy(&out.rgba[(static_cast<std::size_t>(outRow) * out.width + dx) * 4],
                    &part.rgba[row * rowBytes], rowBytes);
    }
    return out;
}

// Clipped to the frame, so the result can be smaller than the region; having no frame gives an
// empty picture and logs nothing here.
Picture captureScreenRegion(RenderBackend& render, Rect region) {
    const std::optional<Picture> frame = render.capture();
    if (!frame) return {};
    return cropRegion(*frame, region);
}

}  // namespace bw
