// The game's text face through SDL_ttf: font metrics for layout and white, alpha-blended
// rasterisation for text textures. Kerning is off so that a run's width is the sum of its
// advances. Sizes are opened at whole pixels on demand and kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/sdl/sdl_handles.h"
#include "engine/ui/fonts.h"

namespace bw {

// The file of the font fontconfig matches for `family`, when it has one.
std::optional<std::filesystem::path> findFontFile(const std::string& family = "DejaVu Sans");

class TtfFonts final : public FontMetrics {
  public:
    // Opens `file`, or the font fontconfig finds. Nothing, after one error line, when no font
    // can be opened.
    static std::unique_ptr<TtfFonts> open(Log& log, std::optional<std::filesystem::path> file = {});
    ~TtfFonts() override;
    TtfFonts(const TtfFonts&) = delete;
    TtfFonts& operator=(const TtfFonts&) = delete;

    const std::filesystem::path& file() const { return file_; }

    float ascent(float px) const override;
    float descent(float px) const override;
    float lineHeight(float px) const override;
    float advance(char32_t codepoint, float px) const override;

    // The run in white on transparent at the whole pixel size nearest `px`; its height is the
    // face's ascent plus descent. Null for an empty run or when rasterising fails.
    sdl::SurfacePtr render(const std::string& utf8, float px) const;

    // The width render() would give, 0 for a run that shows nothing.
    int renderWidth(const std::string& utf8, float px) const;

    // The whole pixel size a run of `px` is rasterised at.
    static int pixelSize(float px);

  private:
    TtfFonts(std::filesystem::path file, std::string data);
    TTF_Font* font(int size) const;

    std::filesystem::path file_;
    std::string data_;  // the file's bytes, shared by every size
    bool ttfReady_ = false;
    mutable std::unordered_map<int, sdl::FontPtr> sizes_;
    mutable std::unordered_map<std::uint64_t, float> advances_;
};

}  // namespace bw
