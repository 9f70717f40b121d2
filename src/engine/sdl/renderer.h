// The engine's renderer, SDL's underneath (renderer.cpp, texture_cache.cpp, frame_plan.cpp,
// worker_pool.cpp beside this header, which itself needs no SDL): draws the
// UI's DrawList either into a window or offscreen into a software surface (headless runs,
// screenshots). Upright one-colour quads showing a whole texture become rectangle copies and
// fills, SDL's fast paths; everything else is drawn as triangles with SDL_RenderGeometry.
// Nothing under a full-screen opaque picture is drawn, the clear included. Both flavours share
// one texture cache: pictures rasterised at the asked size, text runs in white, captured
// pixels, and in software copies resized and tinted once a quad's size and colour hold steady.
// Textures unused for a while are dropped, and the cache keeps to a byte budget. A missing
// picture draws as a magenta box and is reported once per file. Pictures are rasterised when
// first drawn, those a frame needs at once on several threads, and kept on disk when a picture
// cache folder is given. A frame whose list matches the last one is not drawn again: the
// pixels already there are shown. Edges far past the target are held in range, so any
// coordinate draws what it covers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/backend/renderer_options.h"
#include "engine/base/log.h"
#include "engine/platform/environment.h"
#include "engine/ui/render_backend.h"

struct SDL_Window;

namespace bw {

// The user's picture cache folder, from the environment's XDG_CACHE_HOME or HOME (see
// engine/sdl/picture_cache.h for what is kept there).
std::filesystem::path defaultPictureCacheFolder(const EnvLookup& env);
std::filesystem::path defaultPictureCacheFolder();

class Renderer final : public RenderBackend {
  public:
    // The largest picture side drawn offscreen: SDL's software triangles go wrong past it.
    static constexpr int kMaxOffscreenSide = 8192;
    // The software renderer on a surface of width x height pixels; needs no video driver.
    // Null, after one error line, when a side exceeds kMaxOffscreenSide or SDL refuses.
    static std::unique_ptr<Renderer> createOffscreen(int width, int height, Log& log,
                                                     RendererOptions options = {});
    // Draws into `window` (which must outlive the renderer): accelerated with vsync when the
    // system has it, else software. Frames go through an offscreen target so capture() can
    // read the last one after it was presented.
    static std::unique_ptr<Renderer> createForWindow(SDL_Window& window, Log& log,
                                                     RendererOptions options = {});
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    Vec2 drawableSize() const override;
    // SDL_ttf metrics of the loaded face, or ApproxFontMetrics when no font could be opened.
    const FontMetrics& fonts() const override;
    std::optional<Vec2> pictureSize(const std::string& path) override;
    void render(const DrawList& list, const TextureRegistry& textures) override;
    std::optional<Picture> capture() override;
    std::optional<std::vector<std::uint8_t>> encodePng(const Picture& picture) override;
    std::optional<Picture> loadPicture(const std::string& path, std::string& error) override;

    // Where a picture path of a TextureSource points: under the art folder unless absolute.
    std::filesystem::path resolvePicture(const std::string& path) const;

    bool hasFont() const;
    bool software() const;
    std::size_t cachedTextures() const;
    std::size_t cachedBytes() const;
    // Frames drawn anew, frames whose list matched the previous one so the pixels already
    // there were shown again without drawing, and frames not drawn while their textures were
    // made within the load budget.
    std::size_t framesDrawn() const;
    std::size_t framesKept() const;
    std::size_t framesHeld() const;

  private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace bw
