/*
 * Keeps rasterised pictures on disk between runs, one file per picture content and size. find
 * opens the file that entryFile names, checks its header and checksum, and gives back a new
 * surface, or null when the picture has to be rasterised. keep writes a file aside, renames it
 * into place and then, under indexMutex_, has index scan the folder once and prune delete what is
 * superseded or over the cap. find takes no lock and leaves the index alone; it tells prune what
 * is in use through the file's modification time.
 */
#include "engine/sdl/picture_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/sdl/renderer.h"

namespace bw {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[4] = {'B', 'W', 'P', 'X'};
// Stands in both the file name and the header. A change to Header or to the pixel layout needs a
// new number, or files already on disk would be read by the wrong rules.
constexpr std::uint32_t kVersion = 2;

// What precedes an entry's pixels (ARGB8888, top row first, no padding).
struct Header {
    // The struct goes to disk as raw memory, so field order, field sizes and the machine's byte
    // order are the file format: four 4-byte fields, then three 8-byte ones, 40 bytes in all.
    char magic[4];
    std::uint32_t version;
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t content;   // hash of the picture file, against a clash of names
    std::uint64_t checksum;  // hash of the pixels
    std::uint64_t source;    // hash of the picture file's name, 0 when not known
};

// A file opened without waiting (a FIFO would wait for a writer), closed on the way out.
class Opened {
  public:
    explicit Opened(const fs::path& file)
        : fd_(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~Opened() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Whether it is a regular file, and then its size.
    bool regular(std::uint64_t& size) const {
        struct stat st {};
        // Asks about the open descriptor, not the path, so the answer holds for the file that is
        // read next even if its name has meanwhile passed to another.
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
        size = static_cast<std::uint64_t>(st.st_size);
        return true;
    }
    // Carries on where the last call stopped, so the header has to be read before the pixels. One
    // system read may give fewer bytes than asked for, hence the loop; an error or the end of the
    // file before size bytes gives false, with the buffer perhaps partly filled.
    bool read(void* into, std::size_t size) const {
        auto* p = static_cast<char*>(into);
        while (size > 0) {
            const ssize_t n = ::read(fd_, p, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

  private:
    int fd_;
};

// How long a half-written entry (of a copy of the game that died while writing it) is left alone.
constexpr auto kAbandonedAfter = std::chrono::hours(1);

// Spreads each input bit over the whole word. Every step can be undone, so two different inputs
// never give the same output; zero stays zero.
std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

}  // namespace

std::uint64_t PictureCache::hash(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    // The size goes into the seed because the tail is padded with zeros: without it, "ab" and "ab"
    // plus a zero byte would hash alike.
    std::uint64_t a = 0x9e3779b97f4a7c15ULL ^ size, b = 0x632be59bd9b4e019ULL;
    std::size_t i = 0;
    // Two lanes of 8 bytes a step keep this near memory speed for megabytes of pixels.
    for (; i + 16 <= size; i += 16) {
        std::uint64_t x, y;
        // memcpy, since the data need not be aligned for 8-byte reads. For 30 bytes this loop
        // takes 16, the single word below 8, and the tail the last 6.
        std::memcpy(&x, p + i, 8);
        std::memcpy(&y, p + i + 8, 8);
        a = (a ^ x) * 0x87c37b91114253d5ULL;
        a = (a << 31) | (a >> 33);
        b = (b ^ y) * 0x4cf5ad432745937fULL;
        b = (b << 29) | (b >> 35);
    }
    // Up to 15 bytes are left: a whole 8-byte word, then the rest (under 8) in a zeroed one.
    if (i + 8 <= size) {
        std::uint64_t x;
        std::memcpy(&x, p + i, 8);
        a = mix(a ^ x);
        i += 8;
    }
    std::uint64_t tail = 0;
    if (size > i) std::memcpy(&tail, p + i, size - i);
    return mix(a ^ mix(b ^ mix(tail)));
}

// Touches no disk: the folder is created and scanned at the first keep.
PictureCache::PictureCache(fs::path folder, Log& log, std::uint64_t capBytes)
    : folder_(std::move(folder)), log_(log), capBytes_(capBytes) {}

fs::path PictureCache::entryFile(std::string_view content, int width, int height) const {
    // The longest name is 16 hash digits, two sides and a version of up to 10 digits each, and 9
    // fixed characters, 55 in all. A 64 by 32 picture's name ends in "-64x32-v2.argb".
    char name[64];
    // The format's version is in the name, so that copies of the game of another format that
    // share the folder never overwrite each other's entries.
    std::snprintf(name, sizeof name, "%016llx-%dx%d-v%u.argb",
                  static_cast<unsigned long long>(hash(content.data(), content.size())), width,
                  height, kVersion);
    return folder_ / name;
}

void PictureCache::reportOnce(const std::string& message) const {
    // exchange gives back the old value, so of several threads just one logs. Damaged entries and
    // failed writes share this flag: whichever comes first silences the other.
    if (!reported_.exchange(true)) log_.warning(message);
}

void PictureCache::skipOdd(const fs::path& file) const {
    if (!oddReported_.exchange(true))
        log_.warning("The picture cache entry " + file.string() +
                     " is not a regular file; it is skipped.");
}

sdl::SurfacePtr PictureCache::find(std::string_view content, int width, int height) const {
    // A negative side would become a huge size in the casts below.
    if (width <= 0 || height <= 0) return nullptr;
    const fs::path file = entryFile(content, width, height);
    const Opened in(file);
    if (!in.ok()) return nullptr;  // not kept yet
    std::uint64_t fileSize = 0;
    if (!in.regular(fileSize)) {
        skipOdd(file);
        return nullptr;
    }
    Header header{};
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    const auto pixelBytes = rowBytes * static_cast<std::size_t>(height);
    // A file too short for a header gets past this test, and the size check below then turns it
    // down as damaged.
    if (in.read(&header, sizeof header) && std::memcmp(header.magic, kMagic, 4) == 0 &&
        header.version != kVersion)
        return nullptr;  // an older format: rasterised again and kept anew
    sdl::SurfacePtr surface;
    // The size is compared before anything is allocated. For 2 by 3 pixels, rowBytes is 8 and
    // pixelBytes 24, so the file must be exactly 64 bytes.
    bool good = fileSize == sizeof header + pixelBytes &&
                std::memcmp(header.magic, kMagic, 4) == 0 &&
                header.width == static_cast<std::uint32_t>(width) &&
                header.height == static_cast<std::uint32_t>(height) &&
                header.content == hash(content.data(), content.size());
    if (good) {
        surface.reset(
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
        // Running out of memory says nothing about the file, so it is not reported as damaged.
        if (!surface) return nullptr;
        auto* pixels = static_cast<char*>(surface->pixels);
        if (static_cast<std::size_t>(surface->pitch) == rowBytes) {
            good = in.read(pixels, pixelBytes);
        } else {
            for (int y = 0; good && y < height; ++y)
                good = in.read(pixels + static_cast<std::ptrdiff_t>(y) * surface->pitch, rowBytes);
        }
        if (good) {
            std::uint64_t sum = 0;
            if (static_cast<std::size_t>(surface->pitch) == rowBytes) {
                sum = hash(pixels, pixelBytes);
            } else {
                // The checksum was taken over rows without padding, so padded rows are packed
                // before hashing; the padding bytes would change the sum.
                std::string packed;
                for (int y = 0; y < height; ++y)
                    packed.append(pixels + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                                  rowBytes);
                sum = hash(packed.data(), packed.size());
            }
            good = sum == header.checksum;
        }
    }
    if (good) {
        ::futimens(in.fd(), nullptr);  // used now: the last to go when the cache is over its cap
        return surface;
    }
    // The damaged file stays where it is; a later keep of the same picture and size renames a
    // whole one over it.
    reportOnce("The picture cache entry " + file.string() +
               " is damaged; the picture is rasterised again.");
    return nullptr;
}

void PictureCache::keep(std::string_view content, SDL_Surface& pixels,
                        std::string_view source) const {
    // writable_ goes false at the first failed write, and from then on this cache only reads.
    if (!writable_ || pixels.format->format != SDL_PIXELFORMAT_ARGB8888) return;
    std::error_code ec;
    // A failure here is not checked: it shows up below, when the temporary file cannot be opened.
    std::call_once(created_, [&] { fs::create_directories(folder_, ec); });
    const fs::path file = entryFile(content, pixels.w, pixels.h);
    // symlink_status does not follow links, so a symbolic link under the entry's name counts as
    // odd too, whatever it points at.
    if (const auto status = fs::symlink_status(file, ec);
        !ec && status.type() != fs::file_type::regular) {
        skipOdd(file);  // something else is in the entry's place: left as it is
        return;
    }
    // Written aside and renamed, so a reader (another copy of the game) never sees half a file.
    static std::atomic<unsigned> serial{0};
    fs::path temporary = file;
    // The process id keeps two copies of the game apart, the serial number two threads of one
    // copy. index recognises leftovers by the ".argb.tmp" in the name.
    temporary += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    const auto rowBytes = static_cast<std::size_t>(pixels.w) * 4;
    const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(pixels.h);
    // Rows without padding are written as they lie; others are packed first.
    std::string packed;
    const char* data = static_cast<const char*>(pixels.pixels);
    if (static_cast<std::size_t>(pixels.pitch) != rowBytes) {
        packed.reserve(pixelBytes);
        for (int y = 0; y < pixels.h; ++y)
            packed.append(data + static_cast<std::ptrdiff_t>(y) * pixels.pitch, rowBytes);
        data = packed.data();
    }
    Header header{};
    std::memcpy(header.magic, kMagic, 4);
    header.version = kVersion;
    header.width = static_cast<std::uint32_t>(pixels.w);
    header.height = static_cast<std::uint32_t>(pixels.h);
    header.content = hash(content.data(), content.size());
    header.checksum = hash(data, pixelBytes);
    // The lowest bit is set so that a known name never hashes to 0, which stands for not known.
    header.source = source.empty() ? 0 : hash(source.data(), source.size()) | 1;
    bool ok = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        ok = out && out.write(reinterpret_cast<const char*>(&header), sizeof header) &&
             out.write(data, static_cast<std::streamsize>(pixelBytes));
        if (ok) {
            // Closing flushes the stream's buffer, so a full disk may show only now. It has to be
            // checked before the rename puts the file in place.
            out.close();
            ok = !out.fail();
        }
    }
    if (ok) fs::rename(temporary, file, ec);
    if (!ok || ec) {
        fs::remove(temporary, ec);
        writable_ = false;
        reportOnce("Could not keep rasterised pictures in " + folder_.string() +
                   "; they are rasterised again at the next start.");
        return;
    }
    // The file work above runs without the lock; from here on entries_ and totalBytes_ change, and
    // index, prune and drop rely on the lock being held.
    std::lock_guard lock(indexMutex_);
    index();
    const std::string name = file.filename().string();
    // The file may be counted already, from an earlier keep or because the first scan has just
    // found it on disk. Its old size comes off first: a 64-byte entry written again leaves the
    // total as it was.
    if (auto it = entries_.find(name); it != entries_.end()) totalBytes_ -= it->second.bytes;
    entries_[name] = {header.source, header.content, sizeof header + pixelBytes, false};
    totalBytes_ += sizeof header + pixelBytes;
    prune(name);
}

void PictureCache::index() const {
    if (indexed_) return;
    indexed_ = true;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    // Names are gathered first and removed after the loop, so the folder does not change under the
    // iterator.
    std::vector<std::string> stale;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec)) {
        const std::string name = e.path().filename().string();
        // Tested before the extension, which for such a name is ".tmp" and the numbers, so the
        // next test would pass over it. A recent one may still be being written by another copy of
        // the game.
        if (name.find(".argb.tmp") != std::string::npos) {
            std::error_code timeError;
            const auto written = fs::last_write_time(e.path(), timeError);
            if (!timeError && now - written > kAbandonedAfter) stale.push_back(name);
            continue;
        }
        if (e.path().extension() != ".argb") continue;
        const Opened in(e.path());
        std::uint64_t size = 0;
        if (!in.ok()) continue;
        if (!in.regular(size)) {
            skipOdd(e.path());
            continue;
        }
        Header header{};
        if (!in.read(&header, sizeof header) || std::memcmp(header.magic, kMagic, 4) != 0 ||
            header.version != kVersion) {
            stale.push_back(name);  // an older format, or not an entry at all
            continue;
        }
        // The last field marks the entry as found by the scan, not written by this run; prune
        // replaces only such entries by source.
        entries_[name] = {header.source, header.content, size, true};
        totalBytes_ += size;
    }
    for (const std::string& name : stale)
        fs::remove(folder_ / name, ec);
}

void PictureCache::drop(const std::string& name) const {
    const auto it = entries_.find(name);
    if (it == entries_.end()) return;
    std::error_code ec;
    fs::remove(folder_ / name, ec);
    totalBytes_ -= it->second.bytes;
    entries_.erase(it);
}

void PictureCache::prune(const std::string& kept) const {
    // keep has just put this entry in, so the lookup finds it.
    const Kept now = entries_[kept];
    if (now.source != 0) {
        // When a picture file's content has changed, its entries from earlier runs are of no more
        // use. The same content at other sizes stays, as do entries written in this run. Names are
        // collected first because drop erases from the map being walked.
        std::vector<std::string> earlier;
        for (const auto& [name, e] : entries_)
            if (e.earlierRun && e.source == now.source && e.content != now.content)
                earlier.push_back(name);
        for (const std::string& name : earlier)
            drop(name);
    }
    if (totalBytes_ <= capBytes_) return;
    std::vector<std::pair<fs::file_time_type, std::string>> byUse;
    for (const auto& [name, e] : entries_) {
        // The entry just written is never a candidate, so the total can stay over the cap when
        // that entry alone exceeds it.
        if (name == kept) continue;
        std::error_code ec;
        const auto used = fs::last_write_time(folder_ / name, ec);
        // An entry whose time cannot be read, perhaps because its file is gone, sorts as the
        // oldest and is dropped first.
        byUse.emplace_back(ec ? fs::file_time_type::min() : used, name);
    }
    std::sort(byUse.begin(), byUse.end());
    for (const auto& [used, name] : byUse) {
        if (totalBytes_ <= capBytes_) break;
        drop(name);
    }
}

fs::path defaultPictureCacheFolder(const EnvLookup& env) {
    // A relative XDG_CACHE_HOME is ignored, as if it were not set, since it would depend on the
    // directory the game is started from.
    if (auto xdg = env("XDG_CACHE_HOME"); xdg && fs::path(*xdg).is_absolute())
        return fs::path(*xdg) / "brindlewick" / "pictures";
    const fs::path home = homeFolder(env);
    if (home.empty()) return {};  // nowhere to keep them: no disk cache
    return home / ".cache" / "brindlewick" / "pictures";
}

fs::path defaultPictureCacheFolder() {
    return defaultPictureCacheFolder(processEnvironment());
}

}  // namespace bw
