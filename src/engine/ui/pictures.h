// Pictures for game code: a picture file read through the render backend, a picture written as
// a PNG file, and a region of the last rendered frame (what a share card or a photo frame
// captures). Regions are given in screen pixels with the origin at the bottom-left, like every
// UI position; pictures are top row first.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/base/log.h"
#include "engine/base/math.h"
#include "engine/ui/picture.h"
#include "engine/ui/render_backend.h"

namespace bw {

// An SVG rasterised at its natural size, a PNG decoded; relative paths start in the art
// folder. None, after one error line naming the file, when it cannot be read.
std::optional<Picture> loadPicture(RenderBackend& render, const std::string& path, Log& log);

// Encodes the picture and writes it to `path`, replacing a file already there (the old one
// stays whole when the write fails) and making missing folders. False, after one error line
// naming the file, when the picture is empty or the file cannot be written.
bool writePng(RenderBackend& render, const Picture& picture, const std::filesystem::path& path,
              Log& log);

// The whole pixels of `region` (x, y from the bottom-left; fractions are cut off) that lie on
// the picture. Empty when none do.
Picture cropRegion(const Picture& picture, Rect region);

// A picture of exactly `region`'s whole size (each of w and h cut to a whole number), holding
// the pixels of `picture` that lie in the region and transparent ones where it runs off it: a
// capture that reads the screen into a picture made beforehand.
Picture readRegion(const Picture& picture, Rect region);

// Bars: how many whole rows and columns at the picture's four edges, counted inwards from each
// edge until the first that differs, are of `color` alone (each channel within `tolerance`).
// 0 for a picture whose edges all show something else; a letterboxed frame counts its bars.
int edgeBarLines(const Picture& picture, Color color, float tolerance = 2.0f / 255);

// The same region of the last frame the backend rendered; empty when it rendered none.
Picture captureScreenRegion(RenderBackend& render, Rect region);
inline Picture captureScreenRegion(RenderBackend& render, float x, float y, float w, float h) {
    return captureScreenRegion(render, Rect{x, y, w, h});
}

}  // namespace bw
