// Rasterised pictures kept on disk between runs, so a second start reads the pixels back
// instead of rasterising every SVG again. An entry is keyed by a hash of the picture file's
// content and the pixel size, so an edited file or a new size simply misses. The folder is the
// user's cache folder ($XDG_CACHE_HOME/brindlewick/pictures, else ~/.cache/brindlewick/pictures)
// unless the renderer is given another. The cache never fails a picture: a damaged or
// unreadable entry is rasterised again, and trouble with the folder is logged once.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/sdl/sdl_handles.h"

namespace bw {

class PictureCache {
  public:
    PictureCache(std::filesystem::path folder, Log& log);

    const std::filesystem::path& folder() const { return folder_; }

    // The kept pixels of a picture whose file content is `content`, at width x height, as an
    // ARGB8888 surface; null when none are kept or the entry is damaged (logged once).
    // Safe to call from several threads at once, as is keep().
    sdl::SurfacePtr find(std::string_view content, int width, int height) const;
    // Keeps `pixels` (ARGB8888) for that content and size; a failure is logged once.
    void keep(std::string_view content, SDL_Surface& pixels) const;

    // Where the entry for that content and size lives.
    std::filesystem::path entryFile(std::string_view content, int width, int height) const;

    // A 64-bit hash of bytes, the content key and the entries' checksum.
    static std::uint64_t hash(const void* data, std::size_t size);

  private:
    void reportOnce(const std::string& message) const;

    std::filesystem::path folder_;
    Log& log_;
    mutable std::atomic<bool> reported_{false};
    mutable std::atomic<bool> writable_{true};
    mutable std::once_flag created_;
};

}  // namespace bw
