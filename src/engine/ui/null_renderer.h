// A renderer that draws nothing, for tests and benchmarks that run the frame loop without
// pixels. It keeps what a test asks about: how many frames it was given and the last draw list.
// Picture sizes come from a table the caller fills; capture and PNG encoding have nothing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/render_backend.h"

namespace bw {

class NullRenderer final : public RenderBackend {
  public:
    Vec2 size{1080, 1920};                 // drawableSize(), pixels
    std::map<std::string, Vec2> pictures;  // pictureSize() of the paths listed here
    std::optional<Vec2> otherPictures;     // of every other path; none: they cannot be read
    bool keepLast = true;                  // off: no copy of each list (frame costs alone)
    DrawList last;                         // the last list given to render()
    int renders = 0;

    Vec2 drawableSize() const override { return size; }
    const FontMetrics& fonts() const override { return metrics_; }
    std::optional<Vec2> pictureSize(const std::string& path) override {
        if (auto it = pictures.find(path); it != pictures.end()) return it->second;
        return otherPictures;
    }
    void render(const DrawList& list, const TextureRegistry&) override {
        if (keepLast) last = list;
        ++renders;
    }
    std::optional<Picture> capture() override { return std::nullopt; }
    std::optional<std::vector<std::uint8_t>> encodePng(const Picture&) override {
        return std::nullopt;
    }

  private:
    ApproxFontMetrics metrics_;
};

}  // namespace bw
