// The game's text face through SDL_ttf: font metrics for layout and white, alpha-blended
// rasterisation for text textures. Kerning is off so that a run's width is the sum of its
// advances. Sizes are opened at whole pixels on demand and kept. Characters the face lacks
// (Chinese and Japanese, for the policy window) come from a fallback face when the system has
// one (Droid Sans Fallback, Debian package fonts-droid-fallback), on the main face's baseline.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/log.h"
#include "engine/sdl/sdl_handles.h"
#include "engine/ui/fonts.h"

namespace bw {

// The file of the font the host has for `family`, when it has one: fontconfig's match on a
// desktop, the bundled DejaVu Sans in a browser (see engine/backend/host.h).
std::optional<std::filesystem::path> findFontFile(const std::string& family = "DejaVu Sans");

class TtfFonts final : public FontMetrics {
  public:
    // Opens `file`, or the font fontconfig finds. Nothing, after one error line, when no font
    // can be opened.
    static std::unique_ptr<TtfFonts> open(Log& log, std::optional<std::filesystem::path> file = {});
    // Takes characters the main face lacks from `file`; false when it cannot be opened or
    // adds nothing (fontconfig answers every family with some font).
    bool addFallback(const std::filesystem::path& file);
    // True once the fallback face is in use (it is looked for when a character first needs it).
    bool hasFallback() const { return !fallback_.data.empty(); }
    static constexpr const char* kFallbackFamily = "Droid Sans Fallback";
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
    struct Face {
        std::string data;  // the file's bytes, shared by every size
        mutable std::unordered_map<int, sdl::FontPtr> sizes;
    };
    // A piece of a run drawn with one face.
    struct Piece {
        std::string utf8;
        bool fallback = false;
    };

    TtfFonts(std::filesystem::path file, std::string data);
    TTF_Font* font(int size) const { return open(main_, size); }
    static TTF_Font* open(const Face& face, int size);
    // The face that draws `codepoint` at `size`: the main one unless only the fallback has it.
    bool useFallback(char32_t codepoint, int size) const;
    std::vector<Piece> pieces(const std::string& utf8, int size) const;
    bool loadFallback(const std::filesystem::path& file) const;

    std::filesystem::path file_;
    Face main_;
    mutable Face fallback_;
    mutable bool fallbackSought_ = false;
    bool ttfReady_ = false;
    mutable std::unordered_map<std::uint64_t, float> advances_;
};

}  // namespace bw
