// The device's system language: the names the game's tables map, how a locale code becomes one
// of them, and the interface the game asks at every lookup (so a change shows at once).
#pragma once

#include <optional>
#include <string_view>

#include "engine/platform/environment.h"

namespace bw {

enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hindi,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Kazakh,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    Unknown,
};

// The value's name, as written above ("ChineseSimplified").
const char* toString(SystemLanguage language);

// "ru", "ru_RU.UTF-8", "zh-CN", "zh-Hant-TW", "pt_BR@euro": language, then optional script
// and region. Plain "zh" is Chinese; the region or script picks the simplified or traditional
// form. Empty text, "C", "POSIX" and unknown codes give Unknown.
SystemLanguage systemLanguageFromLocale(std::string_view locale);

// A value of the --lang switch: a locale code ("ru", "pt_BR") or a value name ("Russian"),
// letter case ignored. Nothing when it is neither.
std::optional<SystemLanguage> parseLanguageSwitch(std::string_view text);

class DeviceLanguage {
  public:
    virtual ~DeviceLanguage() = default;
    // Read afresh at every call.
    virtual SystemLanguage systemLanguage() const = 0;
};

// The desktop: an override (from --lang) wins; else the locale of LC_ALL, LC_MESSAGES or LANG
// (the first one set), where the first known entry of the LANGUAGE list takes precedence unless
// the locale is "C" or "POSIX", as gettext does.
class DesktopDeviceLanguage : public DeviceLanguage {
  public:
    explicit DesktopDeviceLanguage(EnvLookup env = processEnvironment()) : env_(std::move(env)) {}

    void setOverride(std::optional<SystemLanguage> language) { override_ = language; }
    SystemLanguage systemLanguage() const override;

  private:
    EnvLookup env_;
    std::optional<SystemLanguage> override_;
};

// Test double: answers whatever the test set, English unless told otherwise.
class FakeDeviceLanguage : public DeviceLanguage {
  public:
    explicit FakeDeviceLanguage(SystemLanguage language = SystemLanguage::English)
        : language_(language) {}
    void set(SystemLanguage language) { language_ = language; }
    SystemLanguage systemLanguage() const override {
        ++reads;
        return language_;
    }

    mutable int reads = 0;  // how often the game asked

  private:
    SystemLanguage language_;
};

}  // namespace bw
