// Reading a whole file in one go: the one way the engine and the game load a file's bytes.
// A read is a few system calls, not a character at a time, and never fills memory it does not
// need, so start-up does not pay for the fonts, sounds and tables byte by byte.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

namespace bw {

// The bytes of `file`, or nothing when it cannot be opened or read. At most `limit` + 1 bytes
// are read, so a caller with a limit can tell a file larger than it (the result is then longer
// than `limit`) even when the file grows while it is read or has no size (a device or a pipe).
std::optional<std::string> readWholeFile(
    const std::filesystem::path& file,
    std::size_t limit = std::numeric_limits<std::size_t>::max() - 1);
// The same, saying in `error` why nothing could be read.
std::optional<std::string> readWholeFile(
    const std::filesystem::path& file, std::error_code& error,
    std::size_t limit = std::numeric_limits<std::size_t>::max() - 1);

}  // namespace bw
