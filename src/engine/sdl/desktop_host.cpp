// The desktop side of engine/backend/host.h: SDL's clipboard, the XDG data folder, fontconfig,
// xdg-open, a probe thread and a plain loop.
#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/backend/host.h"
#include "engine/backend/window_placement.h"
#include "engine/sdl/desktop_platform.h"
#include "engine/sdl/renderer.h"
#include "engine/sdl/ttf_fonts.h"

namespace bw {

namespace fs = std::filesystem;

namespace {

// Where Debian's packages put the faces the game asks for by name. Loading fontconfig's
// configuration takes about 3 ms of every start, so it is asked only for a face not found here.
std::optional<fs::path> knownFontFile(const std::string& family) {
    static constexpr std::pair<std::string_view, std::string_view> kKnown[] = {
        {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {"Droid Sans Fallback", "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"},
    };
    for (const auto& [name, file] : kKnown) {
        std::error_code ec;
        // The family must match exactly, case included: "DejaVu Sans Bold" is not in the table and
        // goes on to fontconfig. With the error code, a file that can't be checked counts as
        // absent instead of throwing.
        if (family == name && fs::is_regular_file(file, ec)) return fs::path(file);
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> findFontFile(const std::string& family) {
    if (auto known = knownFontFile(family)) return known;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    std::optional<fs::path> found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern) {
        // Both substitutions must run before FcFontMatch: the first applies the configuration's
        // aliases and rules, the second fills in what the pattern leaves unset.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // This yields the closest font, not necessarily the family asked for, so an unknown name
        // usually still gets a file.
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* path = nullptr;
            // The string belongs to `match`, so it is copied into `found` before the pattern is
            // destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                found = fs::path(reinterpret_cast<const char*>(path));
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return found;
}

namespace host {

std::unique_ptr<Clipboard> makeClipboard() {
    return std::make_unique<SdlClipboard>();
}

fs::path dataFolder() {
    return defaultDataFolder();
}

std::optional<fs::path> windowStateFile() {
    return defaultWindowStateFile(processEnvironment());
}

// The empty function means there is nothing to call; a caller must test it first, as calling it
// throws std::bad_function_call.
std::function<void()> settingsWritten(Log&) {
    return {};
}

std::function<std::optional<bool>(const fs::path&)> pictureDelivery(Log&) {
    return {};
}

std::unique_ptr<UrlOpener> makeUrlOpener(Log& log) {
    return std::make_unique<DesktopUrlOpener>(log, posixSpawner(), pagesFolder(),
                                              desktopSchemeHandlers(processEnvironment()));
}

EdgeInsets safeAreaInsets() {
    return {};
}

std::unique_ptr<WebProbe> makeWebProbe() {
    return std::make_unique<DesktopWebProbe>();
}

void prepareProcess() {
#ifdef __GLIBC__
    // Keeps all threads on one malloc arena, at the price of contention. Arenas that already exist
    // stay, so this belongs before any thread starts.
    mallopt(M_ARENA_MAX, 1);
#endif
}

void endProcess(int code) {
#ifndef __SANITIZE_ADDRESS__
    // _Exit runs no static destructors or atexit handlers and need not flush streams, so buffered
    // output is written out first.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
#else
    // Under AddressSanitizer this returns, so the caller must still end the process with `code`; a
    // normal exit lets the leak check run.
    static_cast<void>(code);
#endif
}

void configureRenderer(RendererOptions& options) {
    // A folder the caller has already set is kept.
    if (!options.pictureCacheDir) options.pictureCacheDir = defaultPictureCacheFolder();
}

void frameHeld() {}

bool soundWaitsForInput() {
    return false;
}

void runFrameLoop(std::function<bool()> frame) {
    // `frame` runs at least once and ends the loop by returning false. Nothing here paces it, so
    // any waiting happens inside `frame`.
    while (frame()) {
    }
}

}  // namespace host

}  // namespace bw
