// Picture files and PNG bytes: SVG art rasterised at an exact pixel size, PNG and the other
// formats SDL_image reads, an SVG's natural size from its root element, and PNG encoding for
// screen captures. Errors come back as one plain sentence naming the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/ui/picture.h"

namespace bw {

// Rasterises `file` at width x height pixels (an SVG is scaled to fill exactly that size); a
// size of 0 means the picture's natural size. Bitmaps keep their own size. On failure returns
// nothing and sets `error`.
std::optional<Picture> loadPicture(const std::filesystem::path& file, int width, int height,
                                   std::string& error);

// Natural size in reference pixels: an SVG's width and height attributes (px, or pt, mm, cm, in
// at 96 per inch; the viewBox when they are absent or relative), a bitmap's pixel size. Nothing
// when the file cannot be read.
std::optional<Vec2> pictureFileSize(const std::filesystem::path& file);

// The same for SVG text already in memory.
std::optional<Vec2> svgNaturalSize(std::string_view svg);

std::optional<std::vector<std::uint8_t>> encodePng(const Picture& picture);
std::optional<Picture> decodePng(std::span<const std::uint8_t> bytes);

}  // namespace bw
