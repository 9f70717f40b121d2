// Picture loading that hands back SDL surfaces, for the renderer's texture cache.
#pragma once

#include <filesystem>
#include <string>

#include "engine/sdl/picture_cache.h"
#include "engine/sdl/sdl_handles.h"
#include "engine/ui/picture.h"

namespace bw::sdl {

// As loadPicture(), as a surface in SDL_PIXELFORMAT_ARGB8888 (the renderers' native order).
// With a cache, an SVG's pixels are read back from it when kept, and kept after rasterising.
// Safe to call from several threads at once.
SurfacePtr loadPictureSurface(const std::filesystem::path& file, int width, int height,
                              std::string& error, const PictureCache* cache = nullptr);

// Whether every pixel of an SDL_PIXELFORMAT_ARGB8888 surface is opaque (false for any other
// format), so that it may be drawn without blending.
bool surfaceOpaque(const SDL_Surface& surface);

// Copies a surface of any format into an RGBA picture, top row first.
Picture pictureFromSurface(SDL_Surface& surface);

}  // namespace bw::sdl
