/*
 * Works out where the desktop window opens and keeps its place between runs in a small text file.
 * Reading checks the file first and then parses it, giving a place only when every field is
 * present once and in range; writing fills a temporary file and renames it over the old one. A
 * place that was read is not yet fitted to the displays: placeInside() does that as a separate
 * step, on plain rectangles.
 */
#include "engine/backend/window_placement.h"

#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace bw {

namespace fs = std::filesystem;

namespace {

constexpr double kDisplayShare = 0.9;  // of the usable height (or width) the first window takes
constexpr int kFrameW = 9, kFrameH = 16;
constexpr int kMaxSide = 8192;                 // points; no desktop is larger
// Together with kMaxSide this keeps a parsed rectangle's x + w and y + h far inside an int.
constexpr int kMaxCoordinate = 1 << 20;        // points from the desktop's origin, either way
constexpr std::uintmax_t kMaxFileSize = 4096;  // bytes; the file is a few short lines

// The shared area, 0 when the two only touch or lie apart. Both sides are tested because two
// negative ones would multiply to a positive area.
long long overlap(const WindowRect& a, const WindowRect& b) {
    const long long w = std::min<long long>(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const long long h = std::min<long long>(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

WindowRect firstWindow(const WindowRect& usable) {
    // Usable 1920 x 1040 gives h 936 and w 526, placed at 697, 52 from the area's corner. Usable
    // 400 x 1000 gives h 900 and w 506, wider than the 360 allowed, so w becomes 360 and h 640.
    int h = static_cast<int>(usable.h * kDisplayShare);
    int w = h * kFrameW / kFrameH;
    if (const int widest = static_cast<int>(usable.w * kDisplayShare); w > widest) {
        w = widest;
        h = w * kFrameH / kFrameW;
    }
    // The minimum wins over both the display's share and the 9:16 shape, so on a tiny display the
    // window may stick out.
    w = std::max(w, kMinWindowSide);
    h = std::max(h, kMinWindowSide);
    return {usable.x + (usable.w - w) / 2, usable.y + (usable.h - h) / 2, w, h};
}

WindowRect placeInside(const WindowRect& kept, const std::vector<WindowRect>& displays) {
    if (displays.empty()) return kept;
    const WindowRect* home = &displays.front();
    // Starting at 0 with a strict comparison leaves a window that overlaps nothing on the first
    // display, and gives a tie to the earlier one.
    long long best = 0;
    for (const WindowRect& d : displays) {
        if (const long long area = overlap(kept, d); area > best) {
            best = area;
            home = &d;
        }
    }
    WindowRect out = kept;
    // The sizes are cut first because the range for x and y depends on them: a window 540 wide at
    // x 1800 on a display from 0 to 1920 moves to 1380. The inner max keeps each upper bound from
    // falling below the lower one, which std::clamp requires.
    out.w = std::clamp(out.w, kMinWindowSide, std::max(home->w, kMinWindowSide));
    out.h = std::clamp(out.h, kMinWindowSide, std::max(home->h, kMinWindowSide));
    out.x = std::clamp(out.x, home->x, home->x + std::max(home->w - out.w, 0));
    out.y = std::clamp(out.y, home->y, home->y + std::max(home->h - out.h, 0));
    return out;
}

std::optional<fs::path> defaultWindowStateFile(const EnvLookup& env) {
    if (auto xdg = env("XDG_STATE_HOME"); xdg && fs::path(*xdg).is_absolute())
        return fs::path(*xdg) / "brindlewick" / "window";
    const fs::path home = homeFolder(env);
    if (home.empty()) return std::nullopt;
    return home / ".local" / "state" / "brindlewick" / "window";
}

std::string formatWindowState(const WindowPlace& place) {
    const WindowRect& r = place.rect;
    // The names must match the table in parseWindowState(), which refuses a file lacking one of
    // them; the lines starting with "#" are skipped there.
    return "# The game's window as the player left it, in points; deleting this file opens\n"
           "# the first window again.\n"
           "x " +
           std::to_string(r.x) + "\ny " + std::to_string(r.y) + "\nwidth " + std::to_string(r.w) +
           "\nheight " + std::to_string(r.h) + "\nmaximised " + (place.maximised ? "1" : "0") +
           "\n";
}

std::optional<WindowPlace> parseWindowState(std::string_view text, std::string& error) {
    struct Field {
        std::string_view name;
        int lo, hi;
        std::optional<int> value;
    };
    // The return below picks these by index, so their order here matters, though the lines in the
    // file may come in any order.
    Field fields[] = {{"x", -kMaxCoordinate, kMaxCoordinate, {}},
                      {"y", -kMaxCoordinate, kMaxCoordinate, {}},
                      {"width", kMinWindowSide, kMaxSide, {}},
                      {"height", kMinWindowSide, kMaxSide, {}},
                      {"maximised", 0, 1, {}}};
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline: the search then finds nothing, the line takes the
        // rest and the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t space = line.find(' ');
        const std::string_view name = line.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        // Sets the error with the line's number, counting comments and blank lines, and gives the
        // empty result to return.
        const auto at = [&](std::string what) {
            error = "line " + std::to_string(number) + ": " + what;
            return std::nullopt;
        };
        for (Field& f : fields) {
            if (f.name != name) continue;
            int parsed = 0;
            const auto [ptr, ec] =
                std::from_chars(value.data(), value.data() + value.size(), parsed);
            // The number must fill the whole value: from_chars skips no leading spaces, so "x  5"
            // with two spaces fails, and the end pointer catches "5px".
            if (value.empty() || ec != std::errc() || ptr != value.data() + value.size() ||
                parsed < f.lo || parsed > f.hi)
                return at("bad " + std::string(name) + " '" + printable(value) + "' (" +
                          std::to_string(f.lo) + " to " + std::to_string(f.hi) + ")");
            if (f.value) return at(std::string(name) + " is given twice");
            f.value = parsed;
        }
    }
    for (const Field& f : fields) {
        if (!f.value) {
            error = "no " + std::string(f.name);
            return std::nullopt;
        }
    }
    return WindowPlace{{*fields[0].value, *fields[1].value, *fields[2].value, *fields[3].value},
                       *fields[4].value == 1};
}

std::optional<WindowPlace> readWindowState(const fs::path& file, const Log& log) {
    std::error_code ec;
    // Looks at the link itself, so a link pointing nowhere counts as present and gets the warning
    // below, while a missing file, normal on a first run, stays silent.
    if (!fs::exists(fs::symlink_status(file, ec))) return std::nullopt;
    const auto ignored = [&](const std::string& why) {
        log.warning("The window's kept size and place in " + printable(file.string(), 300) +
                    " are ignored (" + why + "); the window opens at its first size.");
        return std::nullopt;
    };
    // A FIFO or a folder there would hang or fail the read; a huge file is no state of ours.
    if (!fs::is_regular_file(file, ec)) return ignored("it is not a regular file");
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > kMaxFileSize) return ignored("it is larger than a window's state");
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return ignored("it cannot be read");
    std::string error;
    // A file that could not be opened gives empty text, which is refused here with "no x".
    std::optional<WindowPlace> place = parseWindowState(text, error);
    if (!place) return ignored(error);
    return place;
}

bool writeWindowState(const fs::path& file, const WindowPlace& place, const Log& log) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // It lies in the same folder so that the rename stays on one file system, and the process id
    // keeps two running games from writing to the same temporary file.
    const fs::path temporary =
        file.parent_path() / (file.filename().string() + ".new-" + std::to_string(::getpid()));
    bool ok = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << formatWindowState(place);
        // Closed before the check, since buffered text may fail to reach the disk only now;
        // otherwise a cut-off file could replace the good one.
        out.close();
        ok = out.good();
    }
    if (ok) fs::rename(temporary, file, ec);
    if (!ok || ec) {
        // A failure leaves the earlier state file as it was; only the temporary one is removed.
        fs::remove(temporary, ec);
        log.warning("Could not keep the window's size and place in " +
                    printable(file.string(), 300) + "; the next start opens the first window.");
        return false;
    }
    return true;
}

}  // namespace bw
