/*
 * Measures and rasterises text through SDL_ttf, from font files held in memory. A size in
 * fractional pixels is rounded to a whole one, the font for it comes from a per-face cache, and
 * the layout metrics are scaled back to the fractional size. A string is cut into pieces by the
 * face that has each glyph, and both the width and the drawing code walk those pieces. Const
 * methods fill the mutable caches without a lock, so calls on one object must not overlap across
 * threads.
 */
#include "engine/sdl/ttf_fonts.h"

#include <algorithm>
#include <cmath>

#include "engine/base/file.h"
#include "engine/base/utf8.h"

namespace bw {

namespace fs = std::filesystem;

int TtfFonts::pixelSize(float px) {
    // The negated test catches NaN along with zero and negatives.
    if (!(px > 0)) return 1;
    return std::clamp(static_cast<int>(std::lround(px)), 1, 1024);
}

std::unique_ptr<TtfFonts> TtfFonts::open(Log& log, std::optional<fs::path> file) {
    if (!file) file = findFontFile();
    if (!file) {
        log.error(
            "No font was found (install DejaVu Sans, Debian package fonts-dejavu-core); "
            "text will not be drawn.");
        return nullptr;
    }
    // An unreadable file becomes empty data, rejected below once the library check has passed.
    std::unique_ptr<TtfFonts> fonts(new TtfFonts(*file, readWholeFile(*file).value_or("")));
    if (!fonts->ttfReady_) {
        log.error(std::string("The font library could not start (") + TTF_GetError() +
                  "); text will not be drawn.");
        return nullptr;
    }
    if (fonts->main_.data.empty() || !fonts->font(16)) {
        log.error("The font " + file->string() + " could not be opened; text will not be drawn.");
        return nullptr;
    }
    return fonts;
}

bool TtfFonts::addFallback(const fs::path& file) {
    return loadFallback(file);
}

// Tries the file in a local Face first, so a rejected file leaves the current fallback untouched.
bool TtfFonts::loadFallback(const fs::path& file) const {
    Face face;
    face.data = readWholeFile(file).value_or("");
    TTF_Font* probe = face.data.empty() ? nullptr : open(face, 16);
    // A Japanese kana the main face has no glyph for: a face without it adds nothing.
    if (!probe || !TTF_GlyphIsProvided32(probe, 0x3042)) return false;
    // Open fonts read straight from the old bytes, so they must close before the data is replaced.
    fallback_.sizes.clear();
    fallback_.data = std::move(face.data);
    // Stops useFallback() from searching later and replacing a face given through addFallback().
    fallbackSought_ = true;
    // Cached widths may come from the previous fallback, or be those of a glyph no face had.
    advances_.clear();
    return true;
}

TtfFonts::TtfFonts(fs::path file, std::string data)
    : file_(std::move(file)), ttfReady_(TTF_Init() == 0) {
    main_.data = std::move(data);
}

// The fonts must close before TTF_Quit; left to the member destructors, they would close after it.
TtfFonts::~TtfFonts() {
    main_.sizes.clear();
    fallback_.sizes.clear();
    if (ttfReady_) TTF_Quit();
}

// The font reads from face.data for as long as it is open, so those bytes must neither move nor
// change while sizes holds it.
TTF_Font* TtfFonts::open(const Face& face, int size) {
    if (auto it = face.sizes.find(size); it != face.sizes.end()) return it->second.get();
    SDL_RWops* rw = SDL_RWFromConstMem(face.data.data(), static_cast<int>(face.data.size()));
    // The 1 hands the stream to SDL_ttf, which closes it even when opening fails.
    sdl::FontPtr font(rw ? TTF_OpenFontRW(rw, 1, size) : nullptr);
    if (font) TTF_SetFontKerning(font.get(), 0);
    TTF_Font* raw = font.get();
    face.sizes.emplace(size, std::move(font));  // a failed size is remembered as null
    return raw;
}

bool TtfFonts::useFallback(char32_t codepoint, int size) const {
    if (codepoint < 0x80) return false;
    TTF_Font* f = font(size);
    if (f && TTF_GlyphIsProvided32(f, codepoint)) return false;
    if (!fallbackSought_) {
        // Looked for when first needed: most texts never need it, and it is a large file.
        fallbackSought_ = true;
        // The flag is already set, so a failed search is not repeated for every character. A match
        // equal to the main file would add no glyphs.
        if (auto file = findFontFile(kFallbackFamily); file && *file != file_) loadFallback(*file);
    }
    if (fallback_.data.empty()) return false;
    TTF_Font* other = open(fallback_, size);
    return other && TTF_GlyphIsProvided32(other, codepoint);
}

std::vector<TtfFonts::Piece> TtfFonts::pieces(const std::string& utf8, int size) const {
    std::vector<Piece> out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        std::size_t len = decodeUtf8At(utf8, i, cp);
        // Malformed bytes count as U+FFFD only for choosing the face; the original bytes go into
        // the piece. The length must be at least 1 for the loop to end.
        if (len == 0) len = malformedUtf8Length(utf8, i), cp = 0xFFFD;
        const bool fallback = useFallback(cp, size);
        // Neighbours with the same face share a piece: two Latin letters, a kana only the fallback
        // has and another letter give three pieces.
        if (out.empty() || out.back().fallback != fallback) out.push_back({{}, fallback});
        out.back().utf8.append(utf8, i, len);
        i += len;
    }
    return out;
}

float TtfFonts::ascent(float px) const {
    const int n = pixelSize(px);
    TTF_Font* f = font(n);
    // For px 15.6 the font is opened at 16, and an ascent of 15 there becomes 15 * 15.6 / 16 =
    // 14.625. Without a font, a fixed share of px stands in.
    return f ? static_cast<float>(TTF_FontAscent(f)) * px / static_cast<float>(n) : px * 0.76f;
}

float TtfFonts::descent(float px) const {
    const int n = pixelSize(px);
    TTF_Font* f = font(n);
    // SDL_ttf reports the descent as negative below the baseline; callers get it positive.
    return f ? static_cast<float>(-TTF_FontDescent(f)) * px / static_cast<float>(n) : px * 0.24f;
}

float TtfFonts::lineHeight(float px) const {
    const int n = pixelSize(px);
    TTF_Font* f = font(n);
    return f ? static_cast<float>(TTF_FontLineSkip(f)) * px / static_cast<float>(n) : px * 1.17f;
}

float TtfFonts::advance(char32_t codepoint, float px) const {
    const int n = pixelSize(px);
    // Size in the high half, codepoint in the low. The stored advance is unscaled, so all px that
    // round to the same size share it.
    const std::uint64_t key = (static_cast<std::uint64_t>(n) << 32) | codepoint;
    auto it = advances_.find(key);
    if (it == advances_.end()) {
        float value = 0;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        // useFallback() may load a face and clear advances_, so no iterator from before this call
        // may be used after it.
        if (TTF_Font* f = useFallback(codepoint, n) ? open(fallback_, n) : font(n);
            f && TTF_GlyphMetrics32(f, codepoint, &minx, &maxx, &miny, &maxy, &adv) == 0)
            value = static_cast<float>(adv);
        it = advances_.emplace(key, value).first;
    }
    return it->second * px / static_cast<float>(n);
}

int TtfFonts::renderWidth(const std::string& utf8, float px) const {
    const int n = pixelSize(px);
    int total = 0;
    for (const Piece& piece : pieces(utf8, n)) {
        TTF_Font* f = piece.fallback ? open(fallback_, n) : font(n);
        int w = 0, h = 0;
        // One piece that cannot be measured makes the whole width 0, and render() then composes
        // nothing.
        if (!f || TTF_SizeUTF8(f, piece.utf8.c_str(), &w, &h) != 0) return 0;
        total += w;
    }
    return total;
}

sdl::SurfacePtr TtfFonts::render(const std::string& utf8, float px) const {
    if (utf8.empty()) return nullptr;
    const int n = pixelSize(px);
    TTF_Font* f = font(n);
    if (!f) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    std::vector<Piece> parts = pieces(utf8, n);
    if (parts.size() == 1 && !parts[0].fallback)
        return sdl::SurfacePtr(TTF_RenderUTF8_Blended(f, utf8.c_str(), white));
    // Pieces side by side on the main face's baseline, in a surface of the main face's height.
    const int width = renderWidth(utf8, px);
    const int height = TTF_FontHeight(f);
    if (width <= 0 || height <= 0) return nullptr;
    sdl::SurfacePtr out(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    // The colour is white even where alpha is 0, so only alpha varies across the surface.
    SDL_FillRect(out.get(), nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    int x = 0;
    for (const Piece& piece : parts) {
        TTF_Font* face = piece.fallback ? open(fallback_, n) : f;
        sdl::SurfacePtr run(face ? TTF_RenderUTF8_Blended(face, piece.utf8.c_str(), white)
                                 : nullptr);
        // Also keeps a null face from reaching TTF_FontAscent below.
        if (!run) continue;
        SDL_SetSurfaceBlendMode(run.get(), SDL_BLENDMODE_NONE);
        // The difference in ascents lines up the baselines: 15 for the main face and 12 for the
        // fallback puts the piece 3 rows down.
        SDL_Rect at{x, TTF_FontAscent(f) - TTF_FontAscent(face), run->w, run->h};
        SDL_BlitSurface(run.get(), nullptr, out.get(), &at);
        // Uses the run's own width because SDL_BlitSurface writes the clipped rectangle back into
        // `at`.
        x += run->w;
    }
    return out;
}

}  // namespace bw
