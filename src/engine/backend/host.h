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

#include "engine/backend/renderer_options.h"
#include "engine/base/log.h"
#include "engine/base/math.h"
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

// The parts of the window a notch, rounded corners or a home indicator cover, in drawable
// pixels: none on a desktop; in a browser, what the page copies from env(safe-area-inset-*)
// into its --bw-safe-top, -right, -bottom and -left variables.
EdgeInsets safeAreaInsets();

// Reachability probes that do not hold up a frame: a thread, or the page's fetch.
std::unique_ptr<WebProbe> makeWebProbe();

// The window renderer's settings for this host, over what the caller set: on a desktop the
// picture cache in the user's cache folder (when none is set). A browser keeps no pictures
// (its files live in the page's memory and go with it), its canvas keeps what was drawn into
// it until the next frame is drawn (the page makes its drawing context so: no offscreen frame,
// whose every use waits for the GPU there), and a frame makes its new textures within a
// budget, so that no task holds the page for long.
void configureRenderer(RendererOptions& options);

// Called by the renderer when a frame was not drawn because its textures are still being
// made: a browser runs the next frame at once rather than at the next display refresh.
void frameHeld();

// Whether the sound device is opened only at the player's first tap or key: a browser allows
// sound no sooner, and opening it costs the start its time for nothing.
bool soundWaitsForInput();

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
// callback, and the caller's stack is unwound (its destructors run), so `frame` must own what
// it uses.
void runFrameLoop(std::function<bool()> frame);

}  // namespace bw::host
