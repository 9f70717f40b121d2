// What the frame loop needs from whatever draws: the SDL window, an offscreen renderer, or
// nothing at all. The UI builds a DrawList; the backend draws it, can read the last frame back,
// and encodes PNG files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/draw_list.h"
#include "engine/ui/fonts.h"
#include "engine/ui/picture.h"
#include "engine/ui/textures.h"

namespace bw {

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;

    // Drawable size in pixels (on a high-DPI screen, larger than the window's size in points).
    virtual Vec2 drawableSize() const = 0;
    virtual const FontMetrics& fonts() const = 0;
    // Natural size of a picture file in reference pixels (an SVG's width and height), or none
    // when it cannot be read. Quietly: the caller reports it, and a backend that reports files
    // it cannot draw counts that file as reported.
    virtual std::optional<Vec2> pictureSize(const std::string& path) = 0;

    virtual void render(const DrawList& list, const TextureRegistry& textures) = 0;
    // The last rendered frame, top row first; none when this backend renders nothing.
    virtual std::optional<Picture> capture() = 0;

    virtual std::optional<std::vector<std::uint8_t>> encodePng(const Picture& picture) = 0;

    // A picture file decoded at its natural size (an SVG rasterised at its width and height);
    // relative paths start where pictureSize() looks. None, with `error` set to one sentence
    // naming the file, when it cannot be read.
    virtual std::optional<Picture> loadPicture(const std::string& path, std::string& error) {
        error = "This renderer reads no picture files, so " + path + " was not read.";
        return std::nullopt;
    }
};

}  // namespace bw
