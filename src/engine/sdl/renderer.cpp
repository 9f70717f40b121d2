// The SDL renderer's target and public face: making it for a window (accelerated where a GPU
// draws, else SDL's software renderer) or offscreen, following the drawable size, reading the
// frame back, and the Renderer methods over Renderer::Impl (renderer_impl.h). The texture cache
// lives in texture_cache.cpp, the frame planning in frame_plan.cpp, the threads that rasterise
// pictures in worker_pool.h.
#include "engine/sdl/renderer.h"

#include <string>
#include <string_view>
#include <system_error>

#include "engine/sdl/picture_io.h"
#include "engine/sdl/renderer_impl.h"

namespace bw {

namespace fs = std::filesystem;

bool Renderer::Impl::setUp() {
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

bool Renderer::Impl::refreshSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer.get(), &w, &h) != 0 || w <= 0 || h <= 0) return false;
    // A software window keeps its own pixels between presents, so it is drawn into directly.
    if (window && !isSoftware && !options.windowKeepsFrame &&
        (w != width || h != height || !frame) && SDL_RenderTargetSupported(renderer.get())) {
        frame.reset(
            SDL_CreateTexture(renderer.get(), kTextureFormat, SDL_TEXTUREACCESS_TARGET, w, h));
        hasFrame = false;
    }
    width = w;
    height = h;
    return true;
}

int Renderer::Impl::watch(void* data, SDL_Event* e) {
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

std::optional<Picture> Renderer::Impl::read() {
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

namespace {

// Whether OpenGL here would rasterise on the CPU: on Linux without a GPU device node (a
// virtual display, a container) Mesa falls back to llvmpipe, which costs several times what
// SDL's software renderer needs for the same 2D frame.
bool noGpuDevice() {
#ifdef __linux__
    // With an error_code, exists() does not throw, and a path that cannot be examined counts as
    // absent.
    std::error_code ec;
    return !fs::exists("/dev/dri", ec) && !fs::exists("/dev/nvidiactl", ec);
#else
    return false;
#endif
}

// The same, asked of a GL renderer that already exists.
bool rasterisesOnCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // rfind() at position 0 is a test for a prefix, so it takes in "opengl" and "opengles2" alike;
    // other drivers are not looked into.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::string_view(info.name).rfind("opengl", 0) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    // glGetString() needs a current context, which is why this can only be asked once a renderer
    // exists. Fetching it through SDL needs no direct link to OpenGL.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
    if (!name) return false;
    const std::string_view n(name);
    // Looked for anywhere in the name, because the driver may add further text around it.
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
std::size_t Renderer::framesHeld() const {
    return impl_->held;
}

}  // namespace bw
