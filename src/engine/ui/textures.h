// Names every texture the UI draws with, so a backend can make and cache the real thing.
// Pictures are asked for at the pixel size they are laid out at on screen (rect size times the
// canvas scale, not animated transform scale), rounded up to a coarse step so that a window
// resize or a layout change does not rasterise a picture again for every pixel of difference.
// Text runs are rasterised white and tinted by vertex colour. Pixel pictures (screen captures)
// are held here as data. Pictures and text runs that go unasked for a while (a clock label's
// earlier times) are retired and their ids reused; a backend sees the new content and reloads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/draw_list.h"
#include "engine/ui/picture.h"

namespace bw {

struct TextureSource {
    enum class Kind { Picture, Text, Pixels };
    Kind kind = Kind::Picture;
    std::string path;  // Picture: file path under the art folder; Text: the UTF-8 run
    int width = 0;     // Picture: raster size asked for; Pixels: the picture's size
    int height = 0;
    float fontPx = 0;                       // Text: font size in pixels
    std::shared_ptr<const Picture> pixels;  // Pixels only
    std::uint32_t revision = 0;             // bumped when a Pixels texture gets new content
};

class TextureRegistry {
  public:
    TextureRegistry();

    TextureId picture(const std::string& path, int pixelWidth, int pixelHeight);
    TextureId text(const std::string& utf8, float fontPx);
    // A new texture for captured pixels; update() replaces its content in place.
    TextureId pixels(std::shared_ptr<const Picture> picture);
    void update(TextureId id, std::shared_ptr<const Picture> picture);

    // Once per drawn frame: counts frames and, now and then, retires pictures and text runs
    // not asked for in the last kRetireAfterFrames frames. Pixels textures are never retired.
    void beginFrame();
    static constexpr std::int64_t kRetireAfterFrames = 600;

    // Null for an unknown or retired id.
    const TextureSource* source(TextureId id) const;
    std::size_t size() const { return slots_.size() - 1 - free_.size(); }

    // Rounds a raster dimension up to the step used for caching.
    static int quantize(int pixels);

  private:
    TextureId find(const std::string& key);
    TextureId add(std::string key, TextureSource source);
    void retire(TextureId id);

    struct Slot {
        TextureSource source;
        std::string key;  // empty for pixels and free slots
        std::int64_t lastUsed = 0;
        bool live = false;
    };
    std::vector<Slot> slots_;  // index 0 is the untextured slot
    std::vector<TextureId> free_;
    std::unordered_map<std::string, TextureId> byKey_;
    std::int64_t frame_ = 0;
};

}  // namespace bw
