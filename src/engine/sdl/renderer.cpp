#include "engine/sdl/renderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/sdl/picture_io.h"
#include "engine/sdl/picture_surface.h"
#include "engine/sdl/sdl_handles.h"
#include "engine/sdl/ttf_fonts.h"

namespace bw {

namespace fs = std::filesystem;

namespace {

constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

Uint8 toByte(float v) {
    return static_cast<Uint8>(clamp01(v) * 255.0f + 0.5f);
}

bool surfaceOpaque(SDL_Surface& s) {
    if (s.format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * s.pitch);
        for (int x = 0; x < s.w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

}  // namespace

struct SdlRenderer::Impl {
    struct Entry {
        TextureSource::Kind kind = TextureSource::Kind::Picture;
        std::string key;  // picture path or text run
        int width = 0, height = 0;
        float fontPx = 0;
        const Picture* pixels = nullptr;
        std::uint32_t revision = 0;

        sdl::TexturePtr texture;  // null: draws nothing (text) or magenta (picture)
        int textureWidth = 0, textureHeight = 0;
        bool opaque = false;
        std::size_t bytes = 0;
        std::int64_t lastUsed = 0;

        // Software only: the pixels, and a copy resized to the size the texture is drawn at,
        // so that a steady picture is a plain blit instead of a stretch every frame.
        sdl::SurfacePtr kept;
        sdl::TexturePtr resized;
        int resizedWidth = 0, resizedHeight = 0;
        int seenWidth = 0, seenHeight = 0;
        std::int64_t seenFrame = -1;

        bool matches(const TextureSource& s) const {
            if (s.kind != kind) return false;
            switch (kind) {
                case TextureSource::Kind::Picture:
                    return s.width == width && s.height == height && s.path == key;
                case TextureSource::Kind::Text:
                    return s.fontPx == fontPx && s.path == key;
                case TextureSource::Kind::Pixels:
                    return s.pixels.get() == pixels && s.revision == revision;
            }
            return false;
        }
    };

    Impl(Log& l, RendererOptions o) : log(l), options(std::move(o)) {}

    Log& log;
    RendererOptions options;
    SDL_Window* window = nullptr;
    sdl::SurfacePtr surface;  // offscreen flavour
    sdl::RendererPtr renderer;
    sdl::TexturePtr frame;  // window flavour: the frame is drawn here, then presented
    int width = 0, height = 0;
    bool isSoftware = false;
    bool hasFrame = false;

    std::unique_ptr<TtfFonts> ttf;
    ApproxFontMetrics approx;

    std::unordered_map<TextureId, Entry> cache;
    std::size_t bytes = 0;
    std::int64_t frameNumber = 0;
    std::unordered_set<std::string> reported;
    std::unordered_map<std::string, std::optional<Vec2>> sizes;

    std::vector<SDL_Vertex> vertices;
    std::vector<SDL_Vertex> scratch;
    std::vector<int> indices;

    bool setUp() {
        SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer.get(), &info) == 0)
            isSoftware = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        ttf = TtfFonts::open(log, options.fontFile);
        return refreshSize();
    }

    // Follows the window's drawable size; the frame target is remade when it changes.
    bool refreshSize() {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer.get(), &w, &h) != 0 || w <= 0 || h <= 0)
            return false;
        if (window && (w != width || h != height || !frame) &&
            SDL_RenderTargetSupported(renderer.get())) {
            frame.reset(
                SDL_CreateTexture(renderer.get(), kTextureFormat, SDL_TEXTUREACCESS_TARGET, w, h));
            hasFrame = false;
        }
        width = w;
        height = h;
        return true;
    }

    fs::path resolve(const std::string& path) const {
        fs::path p(path);
        return p.is_absolute() ? p : options.artDir / p;
    }

    void reportOnce(const std::string& file, const std::string& message) {
        if (reported.insert(file).second) log.error(message);
    }

    // Uploads `s` (reusing the texture when the size is unchanged); null leaves no texture.
    void store(Entry& e, sdl::SurfacePtr s) {
        if (!s) {
            e.texture.reset();
            e.textureWidth = e.textureHeight = 0;
            return;
        }
        e.opaque = surfaceOpaque(*s);
        upload(e, s->w, s->h, s->pixels, s->pitch);
        if (isSoftware && e.texture) e.kept = std::move(s);
    }

    void forgetResized(Entry& e) {
        e.kept.reset();
        e.resized.reset();
        e.resizedWidth = e.resizedHeight = 0;
        e.seenFrame = -1;
    }

    // The whole-pixel size every quad of a command is drawn at, when each is an upright
    // rectangle showing its whole texture the right way round (as prepareIndices left it).
    std::optional<std::pair<int, int>> uprightSize(const int* first, int count) const {
        if (count <= 0 || count % 6 != 0) return std::nullopt;
        std::optional<std::pair<int, int>> size;
        for (int q = 0; q < count; q += 6) {
            const int* k = first + q;
            if (k[3] != k[2] || k[5] != k[0]) return std::nullopt;
            const int corners[4] = {k[0], k[1], k[2], k[4]};
            float x0 = vertices[static_cast<std::size_t>(k[0])].position.x, x1 = x0;
            float y0 = vertices[static_cast<std::size_t>(k[0])].position.y, y1 = y0;
            for (int c : corners) {
                const SDL_FPoint p = vertices[static_cast<std::size_t>(c)].position;
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            int seen = 0;
            for (int c : corners) {
                const SDL_Vertex& v = vertices[static_cast<std::size_t>(c)];
                const bool left = v.position.x == x0, right = v.position.x == x1;
                const bool top = v.position.y == y0, bottom = v.position.y == y1;
                if (left == right || top == bottom) return std::nullopt;
                if (v.tex_coord.x != (left ? 0.0f : 1.0f) || v.tex_coord.y != (top ? 0.0f : 1.0f))
                    return std::nullopt;
                seen |= 1 << ((left ? 0 : 1) + (top ? 0 : 2));
            }
            if (seen != 0xF) return std::nullopt;
            const std::pair<int, int> s{static_cast<int>(std::lround(x1 - x0)),
                                        static_cast<int>(std::lround(y1 - y0))};
            if (s.first <= 0 || s.second <= 0 || (size && *size != s)) return std::nullopt;
            size = s;
        }
        return size;
    }

    // The texture to draw a command with: a resized copy once the same size was drawn on two
    // frames running (an animated scale keeps stretching the original instead).
    SDL_Texture* textureFor(Entry& e, const int* first, int count) {
        if (!e.kept) return e.texture.get();
        const auto size = uprightSize(first, count);
        if (!size || (size->first == e.textureWidth && size->second == e.textureHeight))
            return e.texture.get();
        const auto [w, h] = *size;
        if (e.resized && e.resizedWidth == w && e.resizedHeight == h) return e.resized.get();
        const bool steady = e.seenWidth == w && e.seenHeight == h && e.seenFrame >= frameNumber - 1;
        e.seenWidth = w;
        e.seenHeight = h;
        e.seenFrame = frameNumber;
        if (!steady) return e.texture.get();
        sdl::SurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kTextureFormat));
        if (!scaled || SDL_SoftStretchLinear(e.kept.get(), nullptr, scaled.get(), nullptr) != 0)
            return e.texture.get();
        sdl::TexturePtr t(
            SDL_CreateTexture(renderer.get(), kTextureFormat, SDL_TEXTUREACCESS_STATIC, w, h));
        if (!t) return e.texture.get();
        SDL_UpdateTexture(t.get(), nullptr, scaled->pixels, scaled->pitch);
        const std::size_t old = static_cast<std::size_t>(e.resizedWidth) * e.resizedHeight * 4;
        const std::size_t now = static_cast<std::size_t>(w) * h * 4;
        e.bytes = e.bytes - old + now;
        bytes = bytes - old + now;
        e.resized = std::move(t);
        e.resizedWidth = w;
        e.resizedHeight = h;
        return e.resized.get();
    }

    void upload(Entry& e, int w, int h, const void* pixels, int pitch) {
        if (!e.texture || e.textureWidth != w || e.textureHeight != h) {
            e.texture.reset(
                SDL_CreateTexture(renderer.get(), kTextureFormat, SDL_TEXTUREACCESS_STATIC, w, h));
            if (!e.texture) {
                log.error(std::string("Could not make a texture of ") + std::to_string(w) + "x" +
                          std::to_string(h) + " pixels (" + SDL_GetError() + ").");
                e.textureWidth = e.textureHeight = 0;
                return;
            }
            SDL_SetTextureScaleMode(e.texture.get(), SDL_ScaleModeLinear);
            e.textureWidth = w;
            e.textureHeight = h;
        }
        SDL_UpdateTexture(e.texture.get(), nullptr, pixels, pitch);
    }

    void load(Entry& e, const TextureSource& s) {
        forgetResized(e);
        e.kind = s.kind;
        e.width = s.width;
        e.height = s.height;
        e.fontPx = s.fontPx;
        e.key = s.kind == TextureSource::Kind::Pixels ? std::string() : s.path;
        switch (s.kind) {
            case TextureSource::Kind::Picture: {
                const fs::path file = resolve(s.path);
                std::string error;
                sdl::SurfacePtr surf = sdl::loadPictureSurface(file, s.width, s.height, error);
                if (!surf) reportOnce(file.string(), error);
                store(e, std::move(surf));
                break;
            }
            case TextureSource::Kind::Text: {
                sdl::SurfacePtr surf = ttf ? ttf->render(s.path, s.fontPx) : nullptr;
                if (ttf && !surf && ttf->renderWidth(s.path, s.fontPx) > 0)
                    reportOnce("text:" + s.path, "Could not draw the text \"" + s.path + "\" (" +
                                                     TTF_GetError() + ").");
                store(e, std::move(surf));
                e.opaque = false;
                break;
            }
            case TextureSource::Kind::Pixels: {
                e.pixels = s.pixels.get();
                e.revision = s.revision;
                const Picture* p = s.pixels.get();
                sdl::SurfacePtr surf;
                if (p && !p->empty() &&
                    p->rgba.size() == static_cast<std::size_t>(p->width) * p->height * 4)
                    surf.reset(
                        SDL_CreateRGBSurfaceWithFormat(0, p->width, p->height, 32, kTextureFormat));
                if (surf)
                    SDL_ConvertPixels(p->width, p->height, SDL_PIXELFORMAT_RGBA32, p->rgba.data(),
                                      p->width * 4, kTextureFormat, surf->pixels, surf->pitch);
                store(e, std::move(surf));
                break;
            }
        }
        bytes -= e.bytes;
        e.bytes = static_cast<std::size_t>(e.textureWidth) * e.textureHeight * 4 * (e.kept ? 2 : 1);
        bytes += e.bytes;
    }

    Entry* lookup(TextureId id, const TextureSource& s) {
        auto [it, inserted] = cache.try_emplace(id);
        Entry& e = it->second;
        if (inserted || !e.matches(s)) load(e, s);
        e.lastUsed = frameNumber;
        return &e;
    }

    void evict() {
        const bool sweep = frameNumber % 60 == 0;
        if (!sweep && bytes <= options.textureBudgetBytes) return;
        for (auto it = cache.begin(); it != cache.end();) {
            if (frameNumber - it->second.lastUsed > options.evictAfterFrames) {
                bytes -= it->second.bytes;
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
        if (bytes <= options.textureBudgetBytes) return;
        // Over budget: the least recently drawn go first, never one drawn this frame.
        std::vector<std::pair<std::int64_t, TextureId>> order;
        for (const auto& [id, e] : cache)
            if (e.lastUsed < frameNumber) order.emplace_back(e.lastUsed, id);
        std::sort(order.begin(), order.end());
        for (const auto& [used, id] : order) {
            if (bytes <= options.textureBudgetBytes) break;
            bytes -= cache[id].bytes;
            cache.erase(id);
        }
    }

    void draw(const DrawList& list, const TextureRegistry& textures) {
        ++frameNumber;
        refreshSize();
        if (frame) SDL_SetRenderTarget(renderer.get(), frame.get());
        const Color c = list.clearColor;
        SDL_SetRenderDrawColor(renderer.get(), toByte(c.r), toByte(c.g), toByte(c.b), 255);
        SDL_RenderClear(renderer.get());

        const auto h = static_cast<float>(height);
        vertices.resize(list.vertices.size());
        for (std::size_t i = 0; i < list.vertices.size(); ++i) {
            const DrawVertex& v = list.vertices[i];
            vertices[i] = SDL_Vertex{
                {v.position.x, h - v.position.y},
                {toByte(v.color.r), toByte(v.color.g), toByte(v.color.b), toByte(v.color.a)},
                {v.uv.x, v.uv.y}};
        }
        const auto vertexCount = static_cast<int>(vertices.size());
        const std::size_t indexTotal = list.indices.size();
        prepareIndices(list);
        for (const DrawCommand& cmd : list.commands) {
            if (cmd.indexCount == 0 || cmd.firstIndex >= indexTotal) continue;
            const int count = static_cast<int>(
                std::min<std::size_t>(cmd.indexCount, indexTotal - cmd.firstIndex));
            const int* first = indices.data() + cmd.firstIndex;
            if (cmd.texture == kNoTexture) {
                SDL_RenderGeometry(renderer.get(), nullptr, vertices.data(), vertexCount, first,
                                   count);
                continue;
            }
            const TextureSource* source = textures.source(cmd.texture);
            if (!source) continue;
            Entry* e = lookup(cmd.texture, *source);
            if (e->texture) {
                bool opaque = e->opaque;
                for (int i = 0; opaque && i < count; ++i)
                    opaque = vertices[static_cast<std::size_t>(first[i])].color.a == 255;
                SDL_Texture* texture = textureFor(*e, first, count);
                SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_RenderGeometry(renderer.get(), texture, vertices.data(), vertexCount, first,
                                   count);
            } else if (source->kind == TextureSource::Kind::Picture) {
                drawMissing(first, count);
            }
        }
        if (frame) {
            SDL_SetRenderTarget(renderer.get(), nullptr);
            SDL_RenderCopy(renderer.get(), frame.get(), nullptr, nullptr);
        }
        if (window)
            SDL_RenderPresent(renderer.get());
        else
            SDL_RenderFlush(renderer.get());
        hasFrame = true;
        evict();
    }

    // SDL's software renderer turns a quad into a plain (and much faster) blit only when its
    // two triangles come as (d, a, b), (b, c, d); the draw list writes (a, b, c), (a, c, d).
    // For a quad of one colour the choice of diagonal cannot show, so those are rewritten.
    void prepareIndices(const DrawList& list) {
        const std::size_t n = list.indices.size();
        indices.resize(n);
        const std::uint32_t* in = list.indices.data();
        for (std::size_t i = 0; i < n; ++i)
            indices[i] = static_cast<int>(in[i]);
        const std::size_t vertexCount = vertices.size();
        for (const DrawCommand& cmd : list.commands) {
            const std::size_t end =
                std::min<std::size_t>(n, std::size_t{cmd.firstIndex} + cmd.indexCount);
            for (std::size_t i = cmd.firstIndex; i + 6 <= end; i += 6) {
                const std::uint32_t a = in[i], b = in[i + 1], c = in[i + 2], d = in[i + 5];
                if (in[i + 3] != a || in[i + 4] != c || a >= vertexCount || b >= vertexCount ||
                    c >= vertexCount || d >= vertexCount)
                    continue;
                const SDL_Color ca = vertices[a].color;
                bool uniform = true;
                for (std::uint32_t v : {b, c, d}) {
                    const SDL_Color cv = vertices[v].color;
                    uniform =
                        uniform && cv.r == ca.r && cv.g == ca.g && cv.b == ca.b && cv.a == ca.a;
                }
                if (!uniform) continue;
                int* out = indices.data() + i;
                out[0] = static_cast<int>(d);
                out[1] = static_cast<int>(a);
                out[2] = static_cast<int>(b);
                out[3] = static_cast<int>(b);
                out[4] = static_cast<int>(c);
                out[5] = static_cast<int>(d);
            }
        }
    }

    // The picture's triangles in magenta, keeping each vertex's alpha.
    void drawMissing(const int* first, int count) {
        scratch = vertices;
        for (int i = 0; i < count; ++i) {
            SDL_Color& col = scratch[static_cast<std::size_t>(first[i])].color;
            col = SDL_Color{255, 0, 255, col.a};
        }
        SDL_RenderGeometry(renderer.get(), nullptr, scratch.data(),
                           static_cast<int>(scratch.size()), first, count);
    }

    std::optional<Picture> read() {
        if (!hasFrame) return std::nullopt;
        if (frame) SDL_SetRenderTarget(renderer.get(), frame.get());
        Picture picture(width, height);
        const int rc = SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_RGBA32,
                                            picture.rgba.data(), width * 4);
        if (frame) SDL_SetRenderTarget(renderer.get(), nullptr);
        if (rc != 0) {
            log.error(std::string("Could not read the screen back (") + SDL_GetError() + ").");
            return std::nullopt;
        }
        // The screen has no transparency.
        for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
            picture.rgba[i] = 255;
        return picture;
    }
};

SdlRenderer::SdlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlRenderer::~SdlRenderer() {
    if (impl_) {
        impl_->cache.clear();
        impl_->frame.reset();
        impl_->renderer.reset();
    }
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height, Log& log,
                                                          RendererOptions options) {
    if (width <= 0 || height <= 0) {
        log.error("An offscreen renderer needs a positive size, not " + std::to_string(width) +
                  "x" + std::to_string(height) + ".");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(log, std::move(options));
    impl->surface.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kTextureFormat));
    if (impl->surface) impl->renderer.reset(SDL_CreateSoftwareRenderer(impl->surface.get()));
    if (!impl->renderer || !impl->setUp()) {
        log.error(std::string("Could not make the offscreen renderer (") + SDL_GetError() + ").");
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window& window, Log& log,
                                                          RendererOptions options) {
    auto impl = std::make_unique<Impl>(log, std::move(options));
    impl->window = &window;
    impl->renderer.reset(SDL_CreateRenderer(
        &window, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE));
    if (!impl->renderer) {
        log.info(std::string("No accelerated renderer (") + SDL_GetError() +
                 "); drawing in software.");
        impl->renderer.reset(SDL_CreateRenderer(&window, -1, SDL_RENDERER_SOFTWARE));
    }
    if (!impl->renderer || !impl->setUp()) {
        log.error(std::string("Could not make a renderer for the window (") + SDL_GetError() +
                  ").");
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

Vec2 SdlRenderer::drawableSize() const {
    // A window's drawable area follows resizes at once; the frame target catches up at render.
    int w = 0, h = 0;
    if (impl_->window && SDL_GetRendererOutputSize(impl_->renderer.get(), &w, &h) == 0 && w > 0 &&
        h > 0)
        return {static_cast<float>(w), static_cast<float>(h)};
    return {static_cast<float>(impl_->width), static_cast<float>(impl_->height)};
}

const FontMetrics& SdlRenderer::fonts() const {
    if (impl_->ttf) return *impl_->ttf;
    return impl_->approx;
}

std::optional<Vec2> SdlRenderer::pictureSize(const std::string& path) {
    const fs::path file = impl_->resolve(path);
    const std::string key = file.string();
    if (auto it = impl_->sizes.find(key); it != impl_->sizes.end()) return it->second;
    std::optional<Vec2> size = pictureFileSize(file);
    if (!size) impl_->reportOnce(key, "Could not read the size of the picture " + key + ".");
    impl_->sizes.emplace(key, size);
    return size;
}

void SdlRenderer::render(const DrawList& list, const TextureRegistry& textures) {
    impl_->draw(list, textures);
}

std::optional<Picture> SdlRenderer::capture() {
    return impl_->read();
}

std::optional<std::vector<std::uint8_t>> SdlRenderer::encodePng(const Picture& picture) {
    return bw::encodePng(picture);
}

fs::path SdlRenderer::resolvePicture(const std::string& path) const {
    return impl_->resolve(path);
}

bool SdlRenderer::hasFont() const {
    return impl_->ttf != nullptr;
}
bool SdlRenderer::software() const {
    return impl_->isSoftware;
}
std::size_t SdlRenderer::cachedTextures() const {
    return impl_->cache.size();
}
std::size_t SdlRenderer::cachedBytes() const {
    return impl_->bytes;
}

}  // namespace bw
