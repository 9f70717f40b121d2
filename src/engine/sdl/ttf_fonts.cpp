#include "engine/sdl/ttf_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace bw {

namespace fs = std::filesystem;

std::optional<fs::path> findFontFile(const std::string& family) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    std::optional<fs::path> found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* path = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                found = fs::path(reinterpret_cast<const char*>(path));
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return found;
}

int TtfFonts::pixelSize(float px) {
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
    std::ifstream in(*file, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) data.clear();
    std::unique_ptr<TtfFonts> fonts(new TtfFonts(*file, std::move(data)));
    if (!fonts->ttfReady_) {
        log.error(std::string("The font library could not start (") + TTF_GetError() +
                  "); text will not be drawn.");
        return nullptr;
    }
    if (fonts->data_.empty() || !fonts->font(16)) {
        log.error("The font " + file->string() + " could not be opened; text will not be drawn.");
        return nullptr;
    }
    return fonts;
}

TtfFonts::TtfFonts(fs::path file, std::string data)
    : file_(std::move(file)), data_(std::move(data)), ttfReady_(TTF_Init() == 0) {}

TtfFonts::~TtfFonts() {
    sizes_.clear();
    if (ttfReady_) TTF_Quit();
}

TTF_Font* TtfFonts::font(int size) const {
    if (auto it = sizes_.find(size); it != sizes_.end()) return it->second.get();
    SDL_RWops* rw = SDL_RWFromConstMem(data_.data(), static_cast<int>(data_.size()));
    sdl::FontPtr font(rw ? TTF_OpenFontRW(rw, 1, size) : nullptr);
    if (font) TTF_SetFontKerning(font.get(), 0);
    TTF_Font* raw = font.get();
    sizes_.emplace(size, std::move(font));  // a failed size is remembered as null
    return raw;
}

float TtfFonts::ascent(float px) const {
    const int n = pixelSize(px);
    TTF_Font* f = font(n);
    return f ? static_cast<float>(TTF_FontAscent(f)) * px / static_cast<float>(n) : px * 0.76f;
}

float TtfFonts::descent(float px) const {
    const int n = pixelSize(px);
    TTF_Font* f = font(n);
    return f ? static_cast<float>(-TTF_FontDescent(f)) * px / static_cast<float>(n) : px * 0.24f;
}

float TtfFonts::lineHeight(float px) const {
    const int n = pixelSize(px);
    TTF_Font* f = font(n);
    return f ? static_cast<float>(TTF_FontLineSkip(f)) * px / static_cast<float>(n) : px * 1.17f;
}

float TtfFonts::advance(char32_t codepoint, float px) const {
    const int n = pixelSize(px);
    const std::uint64_t key = (static_cast<std::uint64_t>(n) << 32) | codepoint;
    auto it = advances_.find(key);
    if (it == advances_.end()) {
        float value = 0;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        if (TTF_Font* f = font(n);
            f && TTF_GlyphMetrics32(f, codepoint, &minx, &maxx, &miny, &maxy, &adv) == 0)
            value = static_cast<float>(adv);
        it = advances_.emplace(key, value).first;
    }
    return it->second * px / static_cast<float>(n);
}

int TtfFonts::renderWidth(const std::string& utf8, float px) const {
    TTF_Font* f = utf8.empty() ? nullptr : font(pixelSize(px));
    int w = 0, h = 0;
    if (!f || TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

sdl::SurfacePtr TtfFonts::render(const std::string& utf8, float px) const {
    if (utf8.empty()) return nullptr;
    TTF_Font* f = font(pixelSize(px));
    if (!f) return nullptr;
    return sdl::SurfacePtr(TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255}));
}

}  // namespace bw
