// A render backend that takes draw lists and drops them: frame costs without the drawing.
#pragma once

#include <benchmark/benchmark.h>

#include "engine/ui/fonts.h"
#include "engine/ui/render_backend.h"

namespace bw::bench {

class NullRender final : public RenderBackend {
  public:
    Vec2 drawableSize() const override { return {540, 960}; }
    const FontMetrics& fonts() const override { return fonts_; }
    std::optional<Vec2> pictureSize(const std::string&) override { return Vec2{100, 100}; }
    void render(const DrawList& list, const TextureRegistry&) override {
        benchmark::DoNotOptimize(list.indices.data());
    }
    std::optional<Picture> capture() override { return std::nullopt; }
    std::optional<std::vector<std::uint8_t>> encodePng(const Picture&) override {
        return std::nullopt;
    }

  private:
    ApproxFontMetrics fonts_;
};

}  // namespace bw::bench
