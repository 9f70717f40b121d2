// What a backend's renderer is given: where pictures and the font come from, the picture cache
// folder, the texture budget. The renderer itself is the SDL backend's (engine/sdl/renderer.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "engine/base/data_folders.h"

namespace bw {

struct RendererOptions {
    std::filesystem::path artDir = assetFolder() / "art";  // relative picture paths start here
    std::optional<std::filesystem::path> fontFile;         // default: fontconfig's DejaVu Sans
    // Where rasterised SVGs are kept between runs (see engine/sdl/picture_cache.h); unset: not
    // kept. The backends fill in the user's cache folder when it is unset.
    std::optional<std::filesystem::path> pictureCacheDir;
    std::size_t textureBudgetBytes = std::size_t{128} << 20;
    std::int64_t evictAfterFrames = 600;  // a texture not drawn for this many frames goes
    // Off: every command is drawn as triangles, with no shortcuts for upright rectangles or
    // for what a full-screen opaque picture hides (to compare the two ways in tests).
    bool fastPaths = true;
    // The window keeps what was drawn into it until the next frame is drawn: frames are drawn
    // into it directly, not through an offscreen target.
    bool windowKeepsFrame = false;
    // Above 0, a frame makes new textures for about this long (ms) and is not drawn until all
    // of its textures are made, so the frames before it show the last one whole; 0: a frame
    // makes all it needs at once.
    double loadBudgetMs = 0;
};

}  // namespace bw
