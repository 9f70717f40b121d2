// Inside the SDL renderer (engine/sdl/renderer.h): the state the window and set-up code
// (renderer.cpp), the texture cache (texture_cache.cpp) and the frame planning (frame_plan.cpp)
// share. Only those three files include this.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/sdl/picture_cache.h"
#include "engine/sdl/renderer.h"
#include "engine/sdl/sdl_handles.h"
#include "engine/sdl/ttf_fonts.h"
#include "engine/sdl/worker_pool.h"

namespace bw {

inline constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

// Exactly the same colour, channel by channel: in SDL's bytes and in the engine's floats.
inline bool sameColor(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
inline bool sameColor(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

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
        std::uint64_t serial = 0;  // one per load: a step key sees new pixels

        // Software only: whether the texture's pixels can be read back (SDL's software
        // textures are surfaces, locked in place), and a copy resized to the size the texture
        // is drawn at, so that a steady picture is a plain blit instead of a stretch every frame.
        bool readable = false;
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
        std::filesystem::path file;
        sdl::SurfacePtr surface;
        std::string error;
        bool opaque = false;  // every pixel of `surface`
    };

    // --- the target (renderer.cpp) ---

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
    std::unordered_set<std::string> reported;
    std::unordered_map<std::string, std::optional<Vec2>> sizes;
    // Set from SDL's event watch when the window needs its pixels again (shown, uncovered).
    std::atomic<bool> exposed{false};

    bool setUp();

    // Follows the window's drawable size; the frame target is remade when it changes.
    bool refreshSize();

    std::filesystem::path resolve(const std::string& path) const {
        std::filesystem::path p(path);
        return p.is_absolute() ? p : options.artDir / p;
    }

    void reportOnce(const std::string& file, const std::string& message) {
        if (reported.insert(file).second) log.error(message);
    }

    // SDL event watch: notes when the window needs its pixels shown again.
    static int watch(void* data, SDL_Event* e);

    std::optional<Picture> read();

    // --- the texture cache (texture_cache.cpp) ---

    std::unique_ptr<PictureCache> pictureCache;
    std::vector<Prepared> prepared;
    sdl::WorkerPool workers;  // rasterises the pictures of `prepared`

    std::unordered_map<TextureId, Entry> cache;
    std::size_t bytes = 0;
    std::int64_t frameNumber = 0;

    // Uploads `s` (reusing the texture when the size is unchanged); null leaves no texture.
    // Whether every pixel is opaque is found out unless given.
    void store(Entry& e, sdl::SurfacePtr s, std::optional<bool> opaque = std::nullopt);

    void forgetResized(Entry& e);

    // The texture to draw a quad of w x h pixels tinted `tint` with: a copy resized and tinted
    // in advance once the same size and tint were drawn on two frames running (an animated
    // scale or fade keeps using the original with SDL's stretch and colour modulation, which
    // are much slower per pixel but cost nothing to set up).
    Variant textureFor(Entry& e, int w, int h, SDL_Color tint);

    void upload(Entry& e, int w, int h, const void* pixels, int pitch);

    void load(Entry& e, const TextureSource& s);

    Entry* lookup(TextureId id, const TextureSource& s);

    void evict();

    // Rasterises the pictures this frame needs and has not got, the largest first, on as many
    // threads as there are cores (up to 4), when there are several; lookup() then finds them
    // ready. The first frame of a scene needs dozens at once.
    void rasteriseAhead(const DrawList& list, const TextureRegistry& textures);

    // With a load budget (RendererOptions::loadBudgetMs), makes the textures the list needs and
    // has not got until the budget is spent, at least one; true once it has them all.
    bool loadWithinBudget(const DrawList& list, const TextureRegistry& textures);

    // --- frame planning (frame_plan.cpp) ---

    std::vector<SDL_Vertex> vertices;
    std::vector<SDL_Vertex> scratch;
    std::vector<int> indices;
    std::vector<Step> steps;
    std::vector<Rectangle> rectangles;

    // Software only: the target as an earlier frame left it after its first `snapshotSteps`
    // steps. A frame that begins with the same steps (the backdrop and whatever stands still in
    // front of it) starts from a copy of it instead of drawing them again.
    sdl::TexturePtr snapshot;
    std::size_t snapshotSteps = 0;  // 0: none
    int snapshotWidth = 0, snapshotHeight = 0;
    std::vector<std::uint64_t> snapshotKeys;  // the keys of the steps it holds
    std::vector<std::uint64_t> stepKeys;      // this frame's, one per step
    std::vector<std::uint64_t> lastStepKeys;  // the last frame drawn's
    std::uint64_t loads = 0;

    // A key per step of what it draws: its texture and that texture's load, how, and the
    // vertices it draws in index order.
    void keySteps(const DrawList& list);
    // How many steps of this frame the snapshot already holds, 0 when it holds none of them.
    std::size_t snapshotHeld() const;
    void takeSnapshot(std::size_t steps);

    // The list drawn last, to tell a frame that shows nothing new.
    DrawList last;
    int lastWidth = 0, lastHeight = 0;
    std::size_t redrawn = 0, kept = 0, held = 0;

    // True when `list` would draw exactly the pixels already on the target: the same list at
    // the same size, every texture still holding the content it was drawn with.
    bool unchanged(const DrawList& list, const TextureRegistry& textures);

    // Shows the kept frame again. A software window keeps its pixels on screen by itself, so it
    // only presents when the system asked for them; a GPU's back buffers are undefined after a
    // present, and presenting is also what paces the loop to the display there.
    void presentAgain();

    void draw(const DrawList& list, const TextureRegistry& textures);

    // Sorts the list's commands into steps: what to skip, what to draw as rectangles and what
    // as triangles.
    void plan(const DrawList& list, const TextureRegistry& textures);

    // Appends the command's quads as rectangles when every one of them is an upright quad in
    // one colour showing its whole texture the right way round (any quad for no texture).
    bool asRectangles(const DrawList& list, const Step& st);

    bool coversTarget(const Rectangle& r, const Entry* e) const;

    void drawRectangle(const Rectangle& r, Entry* e);

    // SDL's software renderer turns a quad into a plain (and much faster) blit only when its
    // two triangles come as (d, a, b), (b, c, d); the draw list writes (a, b, c), (a, c, d).
    // For a quad of one colour the choice of diagonal cannot show, so those are rewritten.
    void prepareIndices(const DrawList& list);

    // The picture's triangles in magenta, keeping each vertex's alpha.
    void drawMissing(const int* first, int count);
};

}  // namespace bw
