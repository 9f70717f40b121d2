// Where the desktop window opens: the first time, a 9:16 frame at about nine tenths of the
// display's usable height (what the panels leave), centred; after that, the size and place the
// player left it in, kept in a small state file and brought back inside the displays there are
// now. Pure rules and the file's text, so none of it needs a display; the SDL backend asks the
// displays and moves the window.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/environment.h"

namespace bw {

// A rectangle in the desktop's coordinates (points), x and y its top-left corner.
struct WindowRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const WindowRect&) const = default;
};

// The window as it is kept: its normal (not maximised) rectangle, and whether it was maximised.
struct WindowPlace {
    WindowRect rect;
    bool maximised = false;
    bool operator==(const WindowPlace&) const = default;
};

// The smallest side a window is given, in points (the --window switch's lower bound).
inline constexpr int kMinWindowSide = 64;

// The first window on a display whose usable area is `usable`: the 9:16 portrait frame at
// 90 % of its height (narrowed to 90 % of its width on a display narrower than that), centred.
WindowRect firstWindow(const WindowRect& usable);

// A kept window brought back onto the displays (their usable areas, the first the primary): it
// stays on the display it overlaps most, else goes to the primary one; a side larger than that
// display's is cut to it, and the window is moved in until it lies wholly inside. No display:
// the window as it was.
WindowRect placeInside(const WindowRect& kept, const std::vector<WindowRect>& displays);

// $XDG_STATE_HOME/brindlewick/window when XDG_STATE_HOME is an absolute path, else
// ~/.local/state/brindlewick/window; none when no home folder is known.
std::optional<std::filesystem::path> defaultWindowStateFile(const EnvLookup& env);

// The state file's text: one "name value" a line (x, y, width, height, maximised), after a
// comment line. Unknown names are skipped, so a later version may add some.
std::string formatWindowState(const WindowPlace& place);
// The place, or none with `error` saying what is wrong (which line, which value).
std::optional<WindowPlace> parseWindowState(std::string_view text, std::string& error);

// The kept place: none when there is no file yet, or (after one warning naming the file) when it
// cannot be read or is damaged.
std::optional<WindowPlace> readWindowState(const std::filesystem::path& file, const Log& log);
// Writes the file whole (a temporary file renamed over it), creating its folder; a failure is
// one warning, and the next start opens the first window.
bool writeWindowState(const std::filesystem::path& file, const WindowPlace& place, const Log& log);

}  // namespace bw
