/*
 * Hands each platform request straight to SDL and turns its C results into the program's own
 * types. What SDL allocates is copied and then freed in the same call, so callers own nothing of
 * SDL's.
 */
#include "engine/sdl/desktop_platform.h"

#include <SDL.h>

namespace bw {

std::string SdlClipboard::text() const {
    char* raw = SDL_GetClipboardText();
    if (!raw) return {};
    std::string text(raw);
    SDL_free(raw);
    return text;
}

void SdlClipboard::setText(std::string_view text) {
    // A string_view need not end in a zero byte, which SDL needs, hence the copy.
    SDL_SetClipboardText(std::string(text).c_str());
}

std::optional<float> displayDpi(int displayIndex) {
    float diagonal = 0;
    // Written as a negation so that NaN is turned down along with zero and negative values.
    if (displayIndex < 0 || SDL_GetDisplayDPI(displayIndex, &diagonal, nullptr, nullptr) != 0 ||
        !(diagonal > 0))
        return std::nullopt;
    return diagonal;
}

void SdlScreenSleep::setSleepTimeout(int seconds) {
    timeout_ = seconds;
    if (seconds == kNeverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

SystemLanguage SdlDeviceLanguage::systemLanguage() const {
    if (override_) return *override_;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        SystemLanguage found = SystemLanguage::Unknown;
        // The list ends at an entry whose language is null. Language "pt" with country "BR" is
        // looked up as "pt_BR".
        for (const SDL_Locale* l = locales; l->language; ++l) {
            std::string code = l->language;
            if (l->country) code += std::string("_") + l->country;
            found = systemLanguageFromLocale(code);
            if (found != SystemLanguage::Unknown) break;
        }
        SDL_free(locales);
        if (found != SystemLanguage::Unknown) return found;
    }
    return fallback_.systemLanguage();
}

}  // namespace bw
