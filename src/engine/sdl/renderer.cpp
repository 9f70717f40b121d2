#include "engine/backend/renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/sdl/picture_cache.h"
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

bool sameColor(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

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

// Where a rectangle edge lands in whole pixels: SDL's triangles snap their corners down to
// whole pixels too, so both ways cover the same pixels.
int pixelEdge(float v) {
    return static_cast<int>(std::floor(v));
}

// Threads that live as long as the renderer and take turns at a job, instead of threads made
// for every frame that needs new pictures.
class WorkerPool {
  public:
    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    // Runs `job` on `count` threads, the caller's among them, and returns once all are done.
    void run(unsigned count, const std::function<void()>& job) {
        while (threads_.size() + 1 < count)
            threads_.emplace_back([this] { serve(); });
        {
            std::lock_guard lock(mutex_);
            job_ = &job;
            wanted_ = count > 0 ? count - 1 : 0;
            ++round_;
        }
        wake_.notify_all();
        job();
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return wanted_ == 0 && running_ == 0; });
        job_ = nullptr;
    }

    std::size_t threads() const { return threads_.size(); }

  private:
    void serve() {
        std::uint64_t served = 0;  // the last round this thread took part in
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return stopping_ || (round_ != served && wanted_ > 0); });
            if (stopping_) return;
            served = round_;
            --wanted_;
            ++running_;
            const std::function<void()>* job = job_;
            lock.unlock();
            (*job)();
            lock.lock();
            if (--running_ == 0 && wanted_ == 0) done_.notify_all();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void()>* job_ = nullptr;
    std::uint64_t round_ = 0;
    unsigned wanted_ = 0;   // places in this round not yet taken
    unsigned running_ = 0;  // threads inside the job
    bool stopping_ = false;
};

}  // namespace

struct Renderer::Impl {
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
        bool loaded = false;

        // Software only: the pixels, and a copy resized to the size the texture is drawn at,
        // so that a steady picture is a plain blit instead of a stretch every frame.
        sdl::SurfacePtr kept;
        sdl::TexturePtr resized;
        int resizedWidth = 0, resizedHeight = 0;
        SDL_Color resizedTint{255, 255, 255, 255};  // already multiplied into `resized`
        int seenWidth = 0, seenHeight = 0;
        SDL_Color seenTint{255, 255, 255, 255};
        std::int64_t seenFrame = -1;

        bool matches(const TextureSource& s) const {
            if (!loaded) return false;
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

    // A texture to copy from; `tinted` when the quad's colour is already in its pixels.
    struct Variant {
        SDL_Texture* texture = nullptr;
        bool tinted = false;
        bool opaque = false;
    };

    // An upright quad showing a whole texture the right way round in one colour: drawn as a
    // rectangle copy or fill, SDL's fast paths, instead of two rasterised triangles.
    struct Rectangle {
        SDL_Rect dst{};
        SDL_Color color{};
    };
    struct Step {
        enum class How { Skip, Geometry, Missing, Rectangles } how = How::Skip;
        Entry* entry = nullptr;    // null: untextured
        int first = 0, count = 0;  // indices (Geometry, Missing) or rectangles
    };

    Impl(Log& l, RendererOptions o) : log(l), options(std::move(o)) {
        if (options.pictureCacheDir && !options.pictureCacheDir->empty())
            pictureCache = std::make_unique<PictureCache>(*options.pictureCacheDir, log);
    }

    // A picture rasterised ahead of its texture, on a worker thread.
    struct Prepared {
        TextureId id = kNoTexture;
        const TextureSource* source = nullptr;
        fs::path file;
        sdl::SurfacePtr surface;
        std::string error;
    };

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
    std::unique_ptr<PictureCache> pictureCache;
    std::vector<Prepared> prepared;
    WorkerPool workers;  // rasterises the pictures of `prepared`

    std::unordered_map<TextureId, Entry> cache;
    std::size_t bytes = 0;
    std::int64_t frameNumber = 0;
    std::unordered_set<std::string> reported;
    std::unordered_map<std::string, std::optional<Vec2>> sizes;

    std::vector<SDL_Vertex> vertices;
    std::vector<SDL_Vertex> scratch;
    std::vector<int> indices;
    std::vector<Step> steps;
    std::vector<Rectangle> rectangles;

    // The list drawn last, to tell a frame that shows nothing new.
    DrawList last;
    int lastWidth = 0, lastHeight = 0;
    // Set from SDL's event watch when the window needs its pixels again (shown, uncovered).
    std::atomic<bool> exposed{false};
    std::size_t redrawn = 0, kept = 0;

    bool setUp() {
        SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer.get(), &info) == 0)
            isSoftware = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        if (!refreshSize()) return false;
        // A frame larger than the renderer's textures could not be kept or captured.
        if ((info.max_texture_width > 0 && width > info.max_texture_width) ||
            (info.max_texture_height > 0 && height > info.max_texture_height)) {
            SDL_SetError("a picture of %dx%d is larger than its %dx%d textures", width, height,
                         info.max_texture_width, info.max_texture_height);
            return false;
        }
        ttf = TtfFonts::open(log, options.fontFile);
        return true;
    }

    // Follows the window's drawable size; the frame target is remade when it changes.
    bool refreshSize() {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer.get(), &w, &h) != 0 || w <= 0 || h <= 0)
            return false;
        // A software window keeps its own pixels between presents, so it is drawn into directly.
        if (window && !isSoftware && (w != width || h != height || !frame) &&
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
        e.resizedTint = SDL_Color{255, 255, 255, 255};
        e.seenFrame = -1;
    }

    // The texture to draw a quad of w x h pixels tinted `tint` with: a copy resized and tinted
    // in advance once the same size and tint were drawn on two frames running (an animated
    // scale or fade keeps using the original with SDL's stretch and colour modulation, which
    // are much slower per pixel but cost nothing to set up).
    Variant textureFor(Entry& e, int w, int h, SDL_Color tint) {
        const Variant plain{e.texture.get(), false, e.opaque && tint.a == 255};
        if (!e.kept) return plain;
        const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
        if (white && w == e.textureWidth && h == e.textureHeight) return plain;
        const bool opaque = e.opaque && tint.a == 255;
        if (e.resized && e.resizedWidth == w && e.resizedHeight == h &&
            sameColor(e.resizedTint, tint))
            return {e.resized.get(), true, opaque};
        const bool steady = e.seenWidth == w && e.seenHeight == h && sameColor(e.seenTint, tint) &&
                            e.seenFrame >= frameNumber - 1;
        e.seenWidth = w;
        e.seenHeight = h;
        e.seenTint = tint;
        e.seenFrame = frameNumber;
        if (!steady) return plain;
        sdl::SurfacePtr baked(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kTextureFormat));
        if (!baked) return plain;
        const int rc = w == e.kept->w && h == e.kept->h
                           ? SDL_ConvertPixels(w, h, kTextureFormat, e.kept->pixels, e.kept->pitch,
                                               kTextureFormat, baked->pixels, baked->pitch)
                           : SDL_SoftStretchLinear(e.kept.get(), nullptr, baked.get(), nullptr);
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
        e.loaded = true;
        e.kind = s.kind;
        e.width = s.width;
        e.height = s.height;
        e.fontPx = s.fontPx;
        e.key = s.kind == TextureSource::Kind::Pixels ? std::string() : s.path;
        switch (s.kind) {
            case TextureSource::Kind::Picture: {
                fs::path file;
                std::string error;
                sdl::SurfacePtr surf;
                auto ready = std::find_if(prepared.begin(), prepared.end(),
                                          [&](const Prepared& p) { return p.source == &s; });
                if (ready != prepared.end()) {
                    file = std::move(ready->file);
                    surf = std::move(ready->surface);
                    error = std::move(ready->error);
                } else {
                    file = resolve(s.path);
                    surf =
                        sdl::loadPictureSurface(file, s.width, s.height, error, pictureCache.get());
                }
                if (!surf) reportOnce(file.string(), error);
                store(e, std::move(surf));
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

    // True when `list` would draw exactly the pixels already on the target: the same list at
    // the same size, every texture still holding the content it was drawn with.
    bool unchanged(const DrawList& list, const TextureRegistry& textures) {
        if (!hasFrame || width != lastWidth || height != lastHeight) return false;
        if (!sameColour(list.clearColor, last.clearColor) ||
            !sameItems(list.vertices, last.vertices) || !sameItems(list.indices, last.indices) ||
            list.commands.size() != last.commands.size())
            return false;
        for (std::size_t i = 0; i < list.commands.size(); ++i) {
            const DrawCommand& a = list.commands[i];
            const DrawCommand& b = last.commands[i];
            if (a.texture != b.texture || a.firstIndex != b.firstIndex ||
                a.indexCount != b.indexCount)
                return false;
        }
        for (const DrawCommand& cmd : list.commands) {
            if (cmd.texture == kNoTexture) continue;
            const TextureSource* source = textures.source(cmd.texture);
            auto it = cache.find(cmd.texture);
            if (!source || it == cache.end() || !it->second.matches(*source)) return false;
            it->second.lastUsed = frameNumber;
        }
        return true;
    }

    template <typename T>
    static bool sameItems(const std::vector<T>& a, const std::vector<T>& b) {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
    }
    static bool sameColour(Color a, Color b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }

    // SDL event watch: notes when the window needs its pixels shown again.
    static int watch(void* data, SDL_Event* e) {
        auto* impl = static_cast<Impl*>(data);
        if (e->type == SDL_WINDOWEVENT && impl->window &&
            e->window.windowID == SDL_GetWindowID(impl->window)) {
            switch (e->window.event) {
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    impl->exposed = true;
                    break;
                default:
                    break;
            }
        }
        return 1;
    }

    // Shows the kept frame again. A software window keeps its pixels on screen by itself, so it
    // only presents when the system asked for them; a GPU's back buffers are undefined after a
    // present, and presenting is also what paces the loop to the display there.
    void presentAgain() {
        if (!window) return;
        if (!frame) {
            if (exposed.exchange(false)) SDL_RenderPresent(renderer.get());
            return;
        }
        SDL_RenderCopy(renderer.get(), frame.get(), nullptr, nullptr);
        SDL_RenderPresent(renderer.get());
    }

    void draw(const DrawList& list, const TextureRegistry& textures) {
        ++frameNumber;
        refreshSize();
        if (unchanged(list, textures)) {
            ++kept;
            presentAgain();
            evict();
            return;
        }
        ++redrawn;
        exposed = false;
        last.vertices = list.vertices;
        last.indices = list.indices;
        last.commands = list.commands;
        last.clearColor = list.clearColor;
        lastWidth = width;
        lastHeight = height;
        if (frame) SDL_SetRenderTarget(renderer.get(), frame.get());

        const auto h = static_cast<float>(height);
        vertices.resize(list.vertices.size());
        for (std::size_t i = 0; i < list.vertices.size(); ++i) {
            const DrawVertex& v = list.vertices[i];
            vertices[i] = SDL_Vertex{
                {v.position.x, h - v.position.y},
                {toByte(v.color.r), toByte(v.color.g), toByte(v.color.b), toByte(v.color.a)},
                {v.uv.x, v.uv.y}};
        }
        plan(list, textures);

        // Whatever lies under the last opaque rectangle that covers the whole target cannot
        // show, the clear colour included.
        std::size_t firstStep = 0;
        int firstRectangle = -1;
        if (options.fastPaths) {
            for (std::size_t i = steps.size(); i-- > 0 && firstRectangle < 0;) {
                const Step& st = steps[i];
                if (st.how != Step::How::Rectangles) continue;
                for (int r = st.first + st.count; r-- > st.first;) {
                    if (!coversTarget(rectangles[static_cast<std::size_t>(r)], st.entry)) continue;
                    firstStep = i;
                    firstRectangle = r;
                    break;
                }
            }
        }
        if (firstRectangle < 0) {
            const Color c = list.clearColor;
            SDL_SetRenderDrawColor(renderer.get(), toByte(c.r), toByte(c.g), toByte(c.b), 255);
            SDL_RenderClear(renderer.get());
        }

        const auto vertexCount = static_cast<int>(vertices.size());
        for (std::size_t i = firstStep; i < steps.size(); ++i) {
            const Step& st = steps[i];
            switch (st.how) {
                case Step::How::Skip:
                    break;
                case Step::How::Geometry: {
                    const int* first = indices.data() + st.first;
                    SDL_Texture* texture = nullptr;
                    if (st.entry) {
                        texture = st.entry->texture.get();
                        bool opaque = st.entry->opaque;
                        for (int k = 0; opaque && k < st.count; ++k)
                            opaque = vertices[static_cast<std::size_t>(first[k])].color.a == 255;
                        SDL_SetTextureColorMod(texture, 255, 255, 255);
                        SDL_SetTextureAlphaMod(texture, 255);
                        SDL_SetTextureBlendMode(texture,
                                                opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    } else {
                        SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
                    }
                    SDL_RenderGeometry(renderer.get(), texture, vertices.data(), vertexCount, first,
                                       st.count);
                    break;
                }
                case Step::How::Missing:
                    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
                    drawMissing(indices.data() + st.first, st.count);
                    break;
                case Step::How::Rectangles: {
                    const int from =
                        i == firstStep && firstRectangle >= 0 ? firstRectangle : st.first;
                    for (int r = from; r < st.first + st.count; ++r)
                        drawRectangle(rectangles[static_cast<std::size_t>(r)], st.entry);
                    break;
                }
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

    // Rasterises the pictures this frame needs and has not got, on as many threads as there
    // are cores (up to 8), when there are several; lookup() then finds them ready. The first
    // frame of a scene needs dozens at once.
    void rasteriseAhead(const DrawList& list, const TextureRegistry& textures) {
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
            prepared.push_back({cmd.texture, source, resolve(source->path), nullptr, {}});
        }
        if (prepared.size() < 2) {
            prepared.clear();
            return;
        }
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const auto count = static_cast<unsigned>(
            std::min<std::size_t>({prepared.size(), std::size_t{cores}, std::size_t{8}}));
        std::atomic<std::size_t> next{0};
        const std::function<void()> work = [&] {
            for (std::size_t i; (i = next++) < prepared.size();) {
                Prepared& p = prepared[i];
                p.surface = sdl::loadPictureSurface(p.file, p.source->width, p.source->height,
                                                    p.error, pictureCache.get());
            }
        };
        workers.run(count, work);
    }

    // Sorts the list's commands into steps: what to skip, what to draw as rectangles and what
    // as triangles.
    void plan(const DrawList& list, const TextureRegistry& textures) {
        rasteriseAhead(list, textures);
        prepareIndices(list);
        steps.clear();
        rectangles.clear();
        const std::size_t indexTotal = list.indices.size();
        for (const DrawCommand& cmd : list.commands) {
            Step st;
            if (cmd.indexCount == 0 || cmd.firstIndex >= indexTotal) {
                steps.push_back(st);
                continue;
            }
            st.first = static_cast<int>(cmd.firstIndex);
            st.count = static_cast<int>(
                std::min<std::size_t>(cmd.indexCount, indexTotal - cmd.firstIndex));
            if (cmd.texture != kNoTexture) {
                const TextureSource* source = textures.source(cmd.texture);
                if (!source) {
                    steps.push_back(st);
                    continue;
                }
                st.entry = lookup(cmd.texture, *source);
                if (!st.entry->texture) {
                    if (source->kind == TextureSource::Kind::Picture) st.how = Step::How::Missing;
                    steps.push_back(st);
                    continue;
                }
            }
            st.how = Step::How::Geometry;
            const std::size_t before = rectangles.size();
            if (options.fastPaths && asRectangles(list, st)) {
                st.how = Step::How::Rectangles;
                st.first = static_cast<int>(before);
                st.count = static_cast<int>(rectangles.size() - before);
            } else {
                rectangles.resize(before);
            }
            steps.push_back(st);
        }
        prepared.clear();
    }

    // Appends the command's quads as rectangles when every one of them is an upright quad in
    // one colour showing its whole texture the right way round (any quad for no texture).
    bool asRectangles(const DrawList& list, const Step& st) {
        if (st.count % 6 != 0) return false;
        const std::uint32_t* in = list.indices.data() + st.first;
        const std::size_t n = vertices.size();
        for (int q = 0; q < st.count; q += 6) {
            const std::uint32_t* k = in + q;
            if (k[3] != k[0] || k[4] != k[2]) return false;
            const std::uint32_t corners[4] = {k[0], k[1], k[2], k[5]};
            for (std::uint32_t c : corners)
                if (c >= n) return false;
            const SDL_Vertex& a = vertices[corners[0]];
            float x0 = a.position.x, x1 = x0, y0 = a.position.y, y1 = y0;
            for (std::uint32_t c : corners) {
                const SDL_Vertex& v = vertices[c];
                if (!sameColor(v.color, a.color)) return false;
                x0 = std::min(x0, v.position.x);
                x1 = std::max(x1, v.position.x);
                y0 = std::min(y0, v.position.y);
                y1 = std::max(y1, v.position.y);
            }
            int seen = 0;
            int where[4] = {};
            for (int i = 0; i < 4; ++i) {
                const SDL_Vertex& v = vertices[corners[i]];
                const bool left = v.position.x == x0, right = v.position.x == x1;
                const bool top = v.position.y == y0, bottom = v.position.y == y1;
                if (left == right || top == bottom) return false;
                if (st.entry &&
                    (v.tex_coord.x != (left ? 0.0f : 1.0f) || v.tex_coord.y != (top ? 0.0f : 1.0f)))
                    return false;
                where[i] = (left ? 0 : 1) + (top ? 0 : 2);
                seen |= 1 << where[i];
            }
            // Both triangles share the diagonal corners[0]-corners[2]: opposite corners.
            if (seen != 0xF || (where[0] ^ where[2]) != 3) return false;
            const int left = pixelEdge(x0), top = pixelEdge(y0);
            const int w = pixelEdge(x1) - left, hgt = pixelEdge(y1) - top;
            if (w <= 0 || hgt <= 0) continue;  // covers no whole pixel
            rectangles.push_back({SDL_Rect{left, top, w, hgt}, a.color});
        }
        return true;
    }

    bool coversTarget(const Rectangle& r, const Entry* e) const {
        if (r.color.a != 255 || (e && !e->opaque)) return false;
        return r.dst.x <= 0 && r.dst.y <= 0 && r.dst.x + r.dst.w >= width &&
               r.dst.y + r.dst.h >= height;
    }

    void drawRectangle(const Rectangle& r, Entry* e) {
        const SDL_Color c = r.color;
        if (!e) {
            SDL_SetRenderDrawColor(renderer.get(), c.r, c.g, c.b, c.a);
            SDL_SetRenderDrawBlendMode(renderer.get(),
                                       c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderFillRect(renderer.get(), &r.dst);
            return;
        }
        const Variant v = textureFor(*e, r.dst.w, r.dst.h, c);
        if (v.tinted) {
            SDL_SetTextureColorMod(v.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(v.texture, 255);
        } else {
            SDL_SetTextureColorMod(v.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(v.texture, c.a);
        }
        SDL_SetTextureBlendMode(v.texture, v.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(renderer.get(), v.texture, nullptr, &r.dst);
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
        if (!options.fastPaths) return;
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

namespace {

// Whether OpenGL here would rasterise on the CPU: on Linux without a GPU device node (a
// virtual display, a container) Mesa falls back to llvmpipe, which costs several times what
// SDL's software renderer needs for the same 2D frame.
bool noGpuDevice() {
#ifdef __linux__
    std::error_code ec;
    return !fs::exists("/dev/dri", ec) && !fs::exists("/dev/nvidiactl", ec);
#else
    return false;
#endif
}

// The same, asked of a GL renderer that already exists.
bool rasterisesOnCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::string_view(info.name).rfind("opengl", 0) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
    if (!name) return false;
    const std::string_view n(name);
    for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (n.find(soft) != std::string_view::npos) return true;
    return false;
}

}  // namespace

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    if (impl_->window) SDL_AddEventWatch(Impl::watch, impl_.get());
}
Renderer::~Renderer() {
    if (impl_) {
        if (impl_->window) SDL_DelEventWatch(Impl::watch, impl_.get());
        impl_->cache.clear();
        impl_->frame.reset();
        impl_->renderer.reset();
    }
}

std::unique_ptr<Renderer> Renderer::createOffscreen(int width, int height, Log& log,
                                                    RendererOptions options) {
    if (width <= 0 || height <= 0) {
        log.error("An offscreen renderer needs a positive size, not " + std::to_string(width) +
                  "x" + std::to_string(height) + ".");
        return nullptr;
    }
    if (width > kMaxOffscreenSide || height > kMaxOffscreenSide) {
        log.error("An offscreen picture of " + std::to_string(width) + "x" +
                  std::to_string(height) + " is larger than the renderer can draw (at most " +
                  std::to_string(kMaxOffscreenSide) + " pixels a side).");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(log, std::move(options));
    impl->surface.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kTextureFormat));
    if (impl->surface) impl->renderer.reset(SDL_CreateSoftwareRenderer(impl->surface.get()));
    if (!impl->renderer || !impl->setUp()) {
        log.error(std::string("Could not make the offscreen renderer (") + SDL_GetError() + ").");
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window& window, Log& log,
                                                    RendererOptions options) {
    auto impl = std::make_unique<Impl>(log, std::move(options));
    impl->window = &window;
    // A renderer asked for by name (SDL_RENDER_DRIVER) is SDL's choice to make, not ours.
    const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    const bool tryGpu = chosen || !noGpuDevice();
    if (tryGpu)
        impl->renderer.reset(SDL_CreateRenderer(
            &window, -1,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE));
    if (impl->renderer && !chosen && rasterisesOnCpu(impl->renderer.get())) {
        log.info("OpenGL draws on the CPU here; drawing with the software renderer instead.");
        impl->renderer.reset();
    } else if (!impl->renderer && tryGpu) {
        log.info(std::string("No accelerated renderer (") + SDL_GetError() +
                 "); drawing in software.");
    }
    if (!impl->renderer) {
        // The window's own framebuffer (shared memory on X11) rather than one SDL builds on
        // OpenGL, which would bring back the CPU-side GL this renderer is here to avoid.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        impl->renderer.reset(SDL_CreateRenderer(&window, -1, SDL_RENDERER_SOFTWARE));
    }
    if (!impl->renderer || !impl->setUp()) {
        log.error(std::string("Could not make a renderer for the window (") + SDL_GetError() +
                  ").");
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Vec2 Renderer::drawableSize() const {
    // A window's drawable area follows resizes at once; the frame target catches up at render.
    int w = 0, h = 0;
    if (impl_->window && SDL_GetRendererOutputSize(impl_->renderer.get(), &w, &h) == 0 && w > 0 &&
        h > 0)
        return {static_cast<float>(w), static_cast<float>(h)};
    return {static_cast<float>(impl_->width), static_cast<float>(impl_->height)};
}

const FontMetrics& Renderer::fonts() const {
    if (impl_->ttf) return *impl_->ttf;
    return impl_->approx;
}

std::optional<Vec2> Renderer::pictureSize(const std::string& path) {
    const fs::path file = impl_->resolve(path);
    const std::string key = file.string();
    if (auto it = impl_->sizes.find(key); it != impl_->sizes.end()) return it->second;
    std::optional<Vec2> size = pictureFileSize(file);
    if (!size) impl_->reported.insert(key);  // the caller says so; drawing it adds no second line
    impl_->sizes.emplace(key, size);
    return size;
}

void Renderer::render(const DrawList& list, const TextureRegistry& textures) {
    impl_->draw(list, textures);
}

std::optional<Picture> Renderer::capture() {
    return impl_->read();
}

std::optional<std::vector<std::uint8_t>> Renderer::encodePng(const Picture& picture) {
    return bw::encodePng(picture);
}

std::optional<Picture> Renderer::loadPicture(const std::string& path, std::string& error) {
    return bw::loadPicture(impl_->resolve(path), 0, 0, error);
}

fs::path Renderer::resolvePicture(const std::string& path) const {
    return impl_->resolve(path);
}

bool Renderer::hasFont() const {
    return impl_->ttf != nullptr;
}
bool Renderer::software() const {
    return impl_->isSoftware;
}
std::size_t Renderer::cachedTextures() const {
    return impl_->cache.size();
}
std::size_t Renderer::cachedBytes() const {
    return impl_->bytes;
}
std::size_t Renderer::framesDrawn() const {
    return impl_->redrawn;
}
std::size_t Renderer::framesKept() const {
    return impl_->kept;
}

}  // namespace bw
