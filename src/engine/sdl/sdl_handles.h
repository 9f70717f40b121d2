// Owning handles for SDL objects, so every surface, texture and font is freed exactly once.
// Only code inside the SDL backend includes this (it pulls in SDL's headers).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

namespace bw::sdl {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
struct RwDeleter {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;
using RwPtr = std::unique_ptr<SDL_RWops, RwDeleter>;

// Keeps an SDL subsystem initialised for the holder's lifetime (SDL counts the requests).
class Subsystem {
  public:
    explicit Subsystem(Uint32 flags) : flags_(SDL_InitSubSystem(flags) == 0 ? flags : 0) {}
    ~Subsystem() {
        if (flags_) SDL_QuitSubSystem(flags_);
    }
    Subsystem(const Subsystem&) = delete;
    Subsystem& operator=(const Subsystem&) = delete;
    bool ok() const { return flags_ != 0; }

  private:
    Uint32 flags_;
};

}  // namespace bw::sdl
