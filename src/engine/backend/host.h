// What differs between the desktop and the browser, behind one seam: a build links either
// engine/sdl/desktop_host.cpp or engine/web/web_host.cpp, and the rest of the engine and the app
// call these without knowing which. The font file comes through findFontFile (ttf_fonts.h), which
// the same two files provide.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/device.h"
#include "engine/platform/url_opener.h"
#include "engine/platform/web_probe.h"

namespace bw::host {

// The system clipboard (SDL's on a desktop, the page's in a browser); SDL's video system must
// be running.
std::unique_ptr<Clipboard> makeClipboard();

// The data folder when no --data-dir is given: defaultDataFolder(); in a browser, the
// folder the page keeps in the browser's storage.
std::filesystem::path dataFolder();

// Where the window's size and place are kept between runs: defaultWindowStateFile() on a
// desktop; none in a browser, whose page sizes the canvas.
std::optional<std::filesystem::path> windowStateFile();

// Called after every write to the settings file: nothing on a desktop (SQLite has synced it);
// a browser copies the folder into its storage, so the setting survives a reload.
std::function<void()> settingsWritten(Log& log);

// What becomes of a picture the game shares, besides the file it wrote: a browser offers it as
// a download (true once it did, false when that failed); none where the file is the picture's
// place (the desktop).
std::function<std::optional<bool>(const std::filesystem::path& picture)> pictureDelivery(Log& log);

// Opens accepted addresses (checkUrl): xdg-open, or a new browser tab.
std::unique_ptr<UrlOpener> makeUrlOpener(Log& log);

// Reachability probes that do not hold up a frame: a thread, or the page's fetch.
std::unique_ptr<WebProbe> makeWebProbe();

// Settings of the process the game runs best with, made once as the game starts, before its
// threads: on a desktop with glibc, one malloc arena (each thread that decodes pictures would
// otherwise keep an arena of its own resident, about a megabyte more per round of play);
// nothing in a browser.
void prepareProcess();

// Ends the process with `code` at once, after flushing the C and C++ standard streams: for a
// process whose game has ended and whose settings are closed, so nothing is left to save. The
// backend's teardown is left to the system (SDL's sound hot-plug thread alone takes up to a
// tenth of a second to join). A sanitizer build returns the long way instead, so its leak check
// runs: there this returns.
void endProcess(int code);

// Runs `frame` once per displayed frame until it returns false. A browser must get control
// back between frames: there this never returns, the frames run from the page's animation
// callback, and the caller's stack is left as it is, so what `frame` uses stays alive.
void runFrameLoop(std::function<bool()> frame);

}  // namespace bw::host
