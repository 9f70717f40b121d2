/*
 * Loads a file's bytes through C stdio, chunk by chunk, until the end of the file, a read error or
 * one byte past the caller's limit.
 */
#include "engine/base/file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace bw {

std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::size_t limit) {
    std::error_code ignored;
    return readWholeFile(file, ignored, limit);
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::error_code& error,
                                         std::size_t limit) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    error.clear();
    const std::unique_ptr<std::FILE, Closer> in(std::fopen(file.c_str(), "rb"));
    if (!in) {
        error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    // The default limit is one below the largest size_t, so this sum does not wrap to 0.
    const std::size_t most = limit + 1;
    // The size, when the file has one, sizes the first read; one byte more shows its end.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // A 10-byte file asks for 11 bytes, gets 10 and is done after one read; without a usable size
    // the reads go by 64 KiB.
    std::size_t chunk = !ec && size < most ? static_cast<std::size_t>(size) + 1 : 64 * 1024;
    std::string data;
    for (;;) {
        const std::size_t at = data.size();
        const std::size_t want = std::min(chunk, most - at);
        data.resize(at + want);
        const std::size_t got = std::fread(data.data() + at, 1, want, in.get());
        data.resize(at + got);
        // A short count means the end or an error; ferror below tells which.
        if (got < want) break;
        if (data.size() >= most) break;
        chunk = std::max<std::size_t>(chunk, 64 * 1024);
    }
    if (std::ferror(in.get())) {
        error = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
        return std::nullopt;
    }
    return data;
}

}  // namespace bw
