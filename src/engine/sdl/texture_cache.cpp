// The SDL renderer's texture cache: a texture per TextureId, made from a rasterised picture
// (on the worker pool when a frame needs several at once, read back from the picture cache on
// disk when kept there), a text run or captured pixels; in software, copies resized and tinted
// in advance once a quad's size and colour hold steady; and the eviction of textures unused for
// a while or past the byte budget. Part of Renderer::Impl (renderer_impl.h).
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/sdl/picture_io.h"
#include "engine/sdl/picture_surface.h"
#include "engine/sdl/renderer_impl.h"

namespace bw {

namespace {

// Threads that rasterise a frame's new pictures, the caller's among them: past four, the
// frame's largest picture sets the time, and more threads only take cores from the rest of the
// machine.
constexpr std::size_t kRasteriseThreads = 4;

// Multiplies every pixel by `tint` the way SDL's colour and alpha modulation does.
void modulate(SDL_Surface& s, SDL_Color tint) {
    for (int y = 0; y < s.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s.pixels) +
                                              static_cast<std::ptrdiff_t>(y) * s.pitch);
        for (int x = 0; x < s.w; ++x) {
            const Uint32 p = row[x];
            const Uint32 a = ((p >> 24) & 0xFF) * tint.a / 255;
            const Uint32 r = ((p >> 16) & 0xFF) * tint.r / 255;
            const Uint32 g = ((p >> 8) & 0xFF) * tint.g / 255;
            const Uint32 b = (p & 0xFF) * tint.b / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

}  // namespace

void Renderer::Impl::store(Entry& e, sdl::SurfacePtr s, std::optional<bool> opaque) {
    if (!s) {
        e.texture.reset();
        e.textureWidth = e.textureHeight = 0;
        return;
    }
    e.opaque = opaque ? *opaque : sdl::surfaceOpaque(*s);
    upload(e, s->w, s->h, s->pixels, s->pitch);
    e.readable = isSoftware && e.texture;
}

void Renderer::Impl::forgetResized(Entry& e) {
    e.readable = false;
    e.resized.reset();
    e.resizedWidth = e.resizedHeight = 0;
    e.resizedTint = SDL_Color{255, 255, 255, 255};
    e.seenFrame = -1;
}

Renderer::Impl::Variant Renderer::Impl::textureFor(Entry& e, int w, int h, SDL_Color tint) {
    const Variant plain{e.texture.get(), false, e.opaque && tint.a == 255};
    if (!e.readable) return plain;
    const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    if (white && w == e.textureWidth && h == e.textureHeight) return plain;
    const bool opaque = e.opaque && tint.a == 255;
    if (e.resized && e.resizedWidth == w && e.resizedHeight == h && sameColor(e.resizedTint, tint))
        return {e.resized.get(), true, opaque};
    const bool steady = e.seenWidth == w && e.seenHeight == h && sameColor(e.seenTint, tint) &&
                        e.seenFrame >= frameNumber - 1;
    e.seenWidth = w;
    e.seenHeight = h;
    e.seenTint = tint;
    e.seenFrame = frameNumber;
    // A quad far larger than the target shows only a part of itself: no copy of it all.
    if (!steady || std::int64_t{w} * h > std::int64_t{4} * width * height) return plain;
    sdl::SurfacePtr baked(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kTextureFormat));
    if (!baked) return plain;
    // The software renderer hands out a locked texture's own pixels, so they are read in place
    // rather than kept twice.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(e.texture.get(), nullptr, &pixels, &pitch) != 0) return plain;
    sdl::SurfacePtr source(SDL_CreateRGBSurfaceWithFormatFrom(
        pixels, e.textureWidth, e.textureHeight, 32, pitch, kTextureFormat));
    int rc = -1;
    if (source)
        rc = w == source->w && h == source->h
                 ? SDL_ConvertPixels(w, h, kTextureFormat, source->pixels, source->pitch,
                                     kTextureFormat, baked->pixels, baked->pitch)
                 : SDL_SoftStretchLinear(source.get(), nullptr, baked.get(), nullptr);
    SDL_UnlockTexture(e.texture.get());
    if (rc != 0) return plain;
    if (!white) modulate(*baked, tint);
    sdl::TexturePtr t(
        SDL_CreateTexture(renderer.get(), kTextureFormat, SDL_TEXTUREACCESS_STATIC, w, h));
    if (!t) return plain;
    SDL_UpdateTexture(t.get(), nullptr, baked->pixels, baked->pitch);
    const std::size_t old = static_cast<std::size_t>(e.resizedWidth) * e.resizedHeight * 4;
    const std::size_t now = static_cast<std::size_t>(w) * h * 4;
    e.bytes = e.bytes - old + now;
    bytes = bytes - old + now;
    e.resized = std::move(t);
    e.resizedWidth = w;
    e.resizedHeight = h;
    e.resizedTint = tint;
    return {e.resized.get(), true, opaque};
}

void Renderer::Impl::upload(Entry& e, int w, int h, const void* pixels, int pitch) {
    if (!e.texture || e.textureWidth != w || e.textureHeight != h) {
        // Streaming in software, so that textureFor() can read the pixels back.
        const int access = isSoftware ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
        e.texture.reset(SDL_CreateTexture(renderer.get(), kTextureFormat, access, w, h));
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

void Renderer::Impl::load(Entry& e, const TextureSource& s) {
    forgetResized(e);
    e.loaded = true;
    e.serial = ++loads;
    e.kind = s.kind;
    e.width = s.width;
    e.height = s.height;
    e.fontPx = s.fontPx;
    e.key = s.kind == TextureSource::Kind::Pixels ? std::string() : s.path;
    switch (s.kind) {
        case TextureSource::Kind::Picture: {
            std::filesystem::path file;
            std::string error;
            sdl::SurfacePtr surf;
            std::optional<bool> opaque;
            auto ready = std::find_if(prepared.begin(), prepared.end(),
                                      [&](const Prepared& p) { return p.source == &s; });
            if (ready != prepared.end()) {
                file = std::move(ready->file);
                surf = std::move(ready->surface);
                error = std::move(ready->error);
                opaque = ready->opaque;
            } else {
                file = resolve(s.path);
                surf = sdl::loadPictureSurface(file, s.width, s.height, error, pictureCache.get());
            }
            if (!surf) reportOnce(file.string(), error);
            store(e, std::move(surf), opaque);
            break;
        }
        case TextureSource::Kind::Text: {
            sdl::SurfacePtr surf = ttf ? ttf->render(s.path, s.fontPx) : nullptr;
            if (ttf && !surf && ttf->renderWidth(s.path, s.fontPx) > 0)
                reportOnce("text:" + s.path, "Could not draw the text \"" + printable(s.path) +
                                                 "\" (" + TTF_GetError() + ").");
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
    e.bytes = static_cast<std::size_t>(e.textureWidth) * e.textureHeight * 4;
    bytes += e.bytes;
}

Renderer::Impl::Entry* Renderer::Impl::lookup(TextureId id, const TextureSource& s) {
    auto [it, inserted] = cache.try_emplace(id);
    Entry& e = it->second;
    if (inserted || !e.matches(s)) load(e, s);
    e.lastUsed = frameNumber;
    return &e;
}

void Renderer::Impl::evict() {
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

bool Renderer::Impl::loadWithinBudget(const DrawList& list, const TextureRegistry& textures) {
    if (options.loadBudgetMs <= 0) return true;
    const Uint64 start = SDL_GetPerformanceCounter();
    const auto budget = static_cast<Uint64>(options.loadBudgetMs / 1000.0 *
                                            static_cast<double>(SDL_GetPerformanceFrequency()));
    bool loaded = false;
    for (const DrawCommand& cmd : list.commands) {
        if (cmd.texture == kNoTexture) continue;
        const TextureSource* source = textures.source(cmd.texture);
        if (!source) continue;
        if (auto it = cache.find(cmd.texture); it != cache.end() && it->second.matches(*source))
            continue;
        if (loaded && SDL_GetPerformanceCounter() - start >= budget) return false;
        lookup(cmd.texture, *source);
        loaded = true;
    }
    return true;
}

void Renderer::Impl::rasteriseAhead(const DrawList& list, const TextureRegistry& textures) {
    prepared.clear();
    for (const DrawCommand& cmd : list.commands) {
        if (cmd.texture == kNoTexture) continue;
        const TextureSource* source = textures.source(cmd.texture);
        if (!source || source->kind != TextureSource::Kind::Picture) continue;
        if (auto it = cache.find(cmd.texture); it != cache.end() && it->second.matches(*source))
            continue;
        if (std::any_of(prepared.begin(), prepared.end(),
                        [&](const Prepared& p) { return p.id == cmd.texture; }))
            continue;
        prepared.push_back({cmd.texture, source, resolve(source->path), nullptr, {}, false});
    }
    if (prepared.size() < 2) {
        prepared.clear();
        return;
    }
    // The largest first: the frame waits for the last picture done, and a large one started
    // last would run on alone while the other threads sit idle.
    std::stable_sort(prepared.begin(), prepared.end(), [](const Prepared& a, const Prepared& b) {
        return std::int64_t{a.source->width} * a.source->height >
               std::int64_t{b.source->width} * b.source->height;
    });
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto count = static_cast<unsigned>(
        std::min<std::size_t>({prepared.size(), std::size_t{cores}, kRasteriseThreads}));
    std::atomic<std::size_t> next{0};
    const std::function<void()> work = [&] {
        for (std::size_t i; (i = next++) < prepared.size();) {
            Prepared& p = prepared[i];
            p.surface = sdl::loadPictureSurface(p.file, p.source->width, p.source->height, p.error,
                                                pictureCache.get());
            if (p.surface) p.opaque = sdl::surfaceOpaque(*p.surface);  // here, on all the threads
        }
    };
    workers.run(count, work);
}

}  // namespace bw
