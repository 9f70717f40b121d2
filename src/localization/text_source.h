// The XML text source: a table of translated texts read from a text resource (an XML file of
// assets/texts/, loaded by name), answering lookups by key in one language chosen from the
// device language at initialisation. DLocalizationManager is the shared one, bound to the
// resource "Localization", found in the loaded objects or made on demand.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/platform/language.h"

namespace bw::DTools {

class DTextSource : public Component {
    BW_COMPONENT(DTextSource)

    static constexpr const char* DEFAULT_LANGUAGE_CODE = "EN";

    // A composite key: the entry's element name, then the values of the key columns.
    struct Key {
        Key() = default;
        Key(std::string single) : _allKeys{std::move(single)}, hasParts(true) {}  // NOLINT
        Key(std::vector<std::string> parts)                                       // NOLINT
            : _allKeys(std::move(parts)), hasParts(true) {}
        std::vector<std::string> _allKeys;
        bool hasParts = false;  // a key without a part list equals nothing
        // "" for no parts; else "[a], b, c".
        std::string ToString() const;

        struct EqualityComparer {
            bool operator()(const Key& a, const Key& b) const;
            // 19, then hash * 31 + hash(part) per part, in wrapping 32-bit signed arithmetic.
            std::size_t operator()(const Key& k) const;
            static std::int32_t hash(const Key& k);
        };
    };

    // English, Russian, Chinese (simplified), Japanese, German, Portuguese.
    static const std::vector<std::pair<SystemLanguage, std::string>>& _SystemLanguagesToCodes();

    std::string resource;
    // Where `resource` is read from; empty for the game's texts folder (tests point elsewhere).
    std::filesystem::path resourceFolder;
    std::vector<std::string> extraKeys;
    std::vector<std::string> languageCodes;
    std::string language;
    bool runtimeLanguageDefinition = true;

    // Builds the table from the resource, unless one was built and `forced` is false. A resource
    // that is missing or is no well-formed XML leaves the source unbuilt: its lookups give the
    // key itself ("title", or "[title], menu") so that the player sees something, and each one
    // tries the resource again.
    void Init(bool forced);
    std::string GetLocalText(const std::string& key, const std::vector<std::string>& moreKeys = {});
    std::string GetLocalText(int index);
    void ChangeLanguage(const std::string& other);
    int KeysTotal() const { return static_cast<int>(order_.size()); }
    bool inited() const { return inited_; }

    void visit(FieldVisitor& v) override;

  private:
    std::string lookup(const Key& key);
    // False when the resource is missing or malformed, which is logged naming it (once per run
    // and cause: an unbuilt source tries again at every lookup).
    bool build();
    void report(LogLevel level, std::string message);

    using Dictionary =
        std::unordered_map<Key, std::string, Key::EqualityComparer, Key::EqualityComparer>;
    Dictionary dictionary;
    std::vector<const std::string*> order_;  // texts in the order the entries were added
    bool inited_ = false;
};

class DLocalizationManager final : public DTextSource {
    BW_COMPONENT(DLocalizationManager)

    static constexpr const char* kResource = "Localization";
    static constexpr const char* kAutoName = "Auto_DLocalizationManager";

    // The registered one; else a live one among the loaded objects; else a new object
    // "Auto_DLocalizationManager" bound to "Localization", initialised.
    static DLocalizationManager& Instance(Engine& engine);
};

}  // namespace bw::DTools

namespace bw {
using DTools::DLocalizationManager;
using DTools::DTextSource;
}  // namespace bw
