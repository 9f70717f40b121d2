// Rasterised pictures kept on disk between runs, so a second start reads the pixels back
// instead of rasterising every SVG again. An entry is keyed by a hash of the picture file's
// content and the pixel size, so an edited file or a new size simply misses. The folder is the
// user's cache folder ($XDG_CACHE_HOME/brindlewick/pictures, else ~/.cache/brindlewick/pictures)
// unless the renderer is given another. The cache never fails a picture: a damaged or
// unreadable entry is rasterised again, and trouble with the folder is logged once; anything in
// it that is not a regular file is left alone, with one warning.
//
// The folder stays bounded: keeping a picture drops the entries an earlier run kept of other
// contents of the same file (a previous version of the art) and entries of an older cache
// format, and once the entries pass the size cap the least recently used go first (a read
// counts as a use).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/sdl/sdl_handles.h"

namespace bw {

class PictureCache {
  public:
    static constexpr std::uint64_t kDefaultCapBytes = 64ull << 20;

    PictureCache(std::filesystem::path folder, Log& log, std::uint64_t capBytes = kDefaultCapBytes);

    const std::filesystem::path& folder() const { return folder_; }

    // The kept pixels of a picture whose file content is `content`, at width x height, as an
    // ARGB8888 surface; null when none are kept or the entry is damaged (logged once).
    // Safe to call from several threads at once, as is keep().
    sdl::SurfacePtr find(std::string_view content, int width, int height) const;
    // Keeps `pixels` (ARGB8888) for that content and size; a failure is logged once. `source`
    // names the picture file the content came from: the entries of its other contents go.
    void keep(std::string_view content, SDL_Surface& pixels, std::string_view source = {}) const;

    // Where the entry for that content and size lives.
    std::filesystem::path entryFile(std::string_view content, int width, int height) const;

    // A 64-bit hash of bytes, the content key and the entries' checksum.
    static std::uint64_t hash(const void* data, std::size_t size);

  private:
    struct Kept {
        std::uint64_t source = 0;  // hash of the file name, 0 when not known
        std::uint64_t content = 0;
        std::uint64_t bytes = 0;
        bool earlierRun = false;  // found in the folder rather than kept by this cache
    };

    void reportOnce(const std::string& message) const;
    void skipOdd(const std::filesystem::path& file) const;
    // Lists the folder's entries once (indexMutex_ held); drops those of an older format.
    void index() const;
    // Drops what `kept` (just written) makes stale, then the least recently used past the cap.
    void prune(const std::string& kept) const;
    void drop(const std::string& name) const;

    std::filesystem::path folder_;
    Log& log_;
    std::uint64_t capBytes_;
    mutable std::mutex indexMutex_;
    mutable bool indexed_ = false;
    mutable std::map<std::string, Kept> entries_;  // by file name
    mutable std::uint64_t totalBytes_ = 0;
    mutable std::atomic<bool> oddReported_{false};
    mutable std::atomic<bool> reported_{false};
    mutable std::atomic<bool> writable_{true};
    mutable std::once_flag created_;
};

}  // namespace bw
