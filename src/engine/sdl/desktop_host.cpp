// The desktop side of engine/backend/host.h: SDL's clipboard and preference folder, fontconfig,
// xdg-open, a probe thread and a plain loop.
#include <fontconfig/fontconfig.h>

#include "engine/backend/host.h"
#include "engine/sdl/desktop_platform.h"
#include "engine/sdl/ttf_fonts.h"

namespace bw {

namespace fs = std::filesystem;

std::optional<fs::path> findFontFile(const std::string& family) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    std::optional<fs::path> found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* path = nullptr;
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
    return sdlDataFolderPath();
}

std::function<void()> settingsWritten(Log&) {
    return {};
}

std::function<std::string(const fs::path&)> pictureDelivery(Log&) {
    return {};
}

std::unique_ptr<UrlOpener> makeUrlOpener(Log& log) {
    return std::make_unique<DesktopUrlOpener>(log, posixSpawner());
}

std::unique_ptr<WebProbe> makeWebProbe() {
    return std::make_unique<DesktopWebProbe>();
}

void runFrameLoop(std::function<bool()> frame) {
    while (frame()) {
    }
}

}  // namespace host

}  // namespace bw
