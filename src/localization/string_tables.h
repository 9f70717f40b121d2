// The two built-in English/Russian string tables and the two small components that use them:
// Localization (the dictionary: captions, questions, product names; Russian on Russian and
// Ukrainian devices) and LanguageController (the share sentence pieces; Russian on Russian
// devices only). The device language is read at every lookup.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/platform/language.h"

namespace bw {

enum class stringFormatLang { Russian = 0, English = 1 };

class Localization {
  public:
    struct StrFormat {
        std::string EngBody;
        std::string RuBody;
    };

    // The engine's dictionary (made on first use), reading the engine's DeviceLanguage service
    // (English when there is none).
    static Localization& inst(Engine& engine);
    explicit Localization(const DeviceLanguage* language);

    // "parse error" for a key the dictionary lacks.
    std::string GetString(std::string_view key) const;
    stringFormatLang GetLanguage() const;

    std::map<std::string, StrFormat, std::less<>> LocalizationDict;

  private:
    const DeviceLanguage* language_;
};

class LanguageController final : public Component {
    BW_COMPONENT(LanguageController)

    struct Trans {
        Trans(std::string c, std::string ru, std::string en)
            : code(std::move(c)), val{std::move(ru), std::move(en)} {}
        std::string code;
        std::array<std::string, 2> val;  // 0 Russian, 1 English
    };
    static const std::array<Trans, 14>& translations();

    // The row's text in the engine's device language; `s` itself when no row has that code.
    static std::string GetString(Engine& engine, std::string_view s);
    static std::string GetString(const DeviceLanguage* language, std::string_view s);
};

// Fills the plain text label on its object from the dictionary, at start.
class L18n final : public Component {
    BW_COMPONENT(L18n)
    std::string key;
    void visit(FieldVisitor& v) override { v.field("key", key); }

  protected:
    void Start() override;
};

// Shows `russian` in the image on its object on Russian devices, at start.
class ImageLocalizer final : public Component {
    BW_COMPONENT(ImageLocalizer)
    std::string russian;
    void visit(FieldVisitor& v) override { v.field("russian", russian); }

  protected:
    void Start() override;
};

}  // namespace bw
