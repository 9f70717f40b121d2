/*
 * Turns an XML resource into a table of texts in one language and answers lookups by key or by
 * position. The attributes of the first entry decide which columns are languages and which are
 * further key parts. Lookups pass through Init(false), so the table is built on first need and a
 * failed build is tried again. The dictionary owns the texts while order_ only points into it, so
 * the two must be replaced together. The shared manager is found through the instance registry,
 * then among the loaded objects, and is created last.
 */
#include "localization/text_source.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/text_resource.h"
#include "util/instances.h"
#include "util/xml_text.h"

namespace bw::DTools {

namespace {

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// pugixml gives an empty string for an attribute that is not there, so an absent column and an
// empty one are treated alike.
std::string attributeMarkup(pugi::xml_node element, const std::string& name) {
    return innerMarkup(element.attribute(name.c_str()).value());
}

}  // namespace

std::string DTextSource::Key::ToString() const {
    if (!hasParts || _allKeys.empty()) return {};
    std::string text = "[" + _allKeys.front() + "]";
    for (std::size_t i = 1; i < _allKeys.size(); ++i)
        text += ", " + _allKeys[i];
    return text;
}

// A default-constructed key does not even equal itself, so a search with one finds nothing.
bool DTextSource::Key::EqualityComparer::operator()(const Key& a, const Key& b) const {
    return a.hasParts && b.hasParts && a._allKeys == b._allKeys;
}

// The step through uint32_t keeps a negative hash from being sign-extended when size_t is 64 bits
// wide.
std::size_t DTextSource::Key::EqualityComparer::operator()(const Key& k) const {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(hash(k)));
}

// A key without parts hashes to 19, one part with hash p to 19 * 31 + p = 589 + p. The order of
// the parts counts, as it does for equality.
std::int32_t DTextSource::Key::EqualityComparer::hash(const Key& k) {
    // Unsigned arithmetic wraps the way the signed 32-bit rule asks, without overflow.
    std::uint32_t h = 19;
    for (const std::string& part : k._allKeys)
        h = h * 31u + static_cast<std::uint32_t>(std::hash<std::string>{}(part));
    return static_cast<std::int32_t>(h);
}

// Serves twice: it maps the device language to a code, and build() uses it to tell language
// columns from key columns. Adding a code here therefore turns a key column of that name into a
// language.
const std::vector<std::pair<SystemLanguage, std::string>>& DTextSource::_SystemLanguagesToCodes() {
    static const std::vector<std::pair<SystemLanguage, std::string>> codes = {
        {SystemLanguage::English, "EN"},
        {SystemLanguage::Russian, "RU"},
        {SystemLanguage::ChineseSimplified, "CN"},
        {SystemLanguage::Japanese, "JP"},
        {SystemLanguage::German, "DE"},
        {SystemLanguage::Portuguese, "PT"},
    };
    return codes;
}

void DTextSource::report(LogLevel level, std::string message) {
    // Every lookup of an unbuilt source tries again: one line per file and cause is enough.
    if (engine().firstReport(message)) log().write(level, message);
}

void DTextSource::Init(bool forced) {
    if (inited_ && !forced) return;

    if (runtimeLanguageDefinition) {
        const auto* device = engine().services().get<DeviceLanguage>();
        const SystemLanguage system = device ? device->systemLanguage() : SystemLanguage::English;
        language = DEFAULT_LANGUAGE_CODE;
        for (const auto& [name, code] : _SystemLanguagesToCodes())
            if (name == system) language = code;
    }

    // build() fails before it touches the dictionary or order_, so a failed forced rebuild keeps
    // an earlier table and leaves inited_ as it was.
    if (build()) inited_ = true;
}

bool DTextSource::build() {
    const std::filesystem::path folder =
        resourceFolder.empty() ? textResourceFolder() : resourceFolder;
    std::vector<std::pair<LogLevel, std::string>> said;
    // The loader's messages are collected first and then go through report(), which drops repeats;
    // written directly, they would return with each retry.
    Log quiet([&said](LogLevel level, std::string_view line) { said.emplace_back(level, line); });
    std::optional<std::string> text = loadTextResource(resource, folder, quiet);
    for (auto& [level, line] : said)
        report(level, std::move(line));
    if (!text) return false;  // loadTextResource has said why
    XmlText xml;
    if (!xml.parse(*text)) {
        report(LogLevel::Error, "text resource '" + resource + "' (" +
                                    (folder / (resource + ".xml")).string() +
                                    ") is no well-formed XML: " + xml.error());
        return false;
    }
    const pugi::xml_node root = xml.root();

    std::vector<std::string> codes, keys;
    // Only the first element is asked for its columns. With the attributes menu, EN and RU, codes
    // becomes EN, RU and keys becomes menu; a column that first appears in a later entry is not
    // noticed.
    if (pugi::xml_node first =
            root.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; })) {
        for (pugi::xml_attribute a : first.attributes()) {
            const std::string name = a.name();
            bool isCode = false;
            for (const auto& entry : _SystemLanguagesToCodes())
                isCode = isCode || entry.second == name;
            (isCode ? codes : keys).push_back(name);
        }
    }
    languageCodes = std::move(codes);
    extraKeys = std::move(keys);
    if (language.empty() || !contains(languageCodes, language)) language = DEFAULT_LANGUAGE_CODE;

    // The language code is one of the six column names, so it is safe inside the expression.
    const pugi::xpath_node_set entries = root.select_nodes(("*[@" + language + "]").c_str());
    Dictionary fresh(entries.size());
    std::vector<const std::string*> order;
    order.reserve(entries.size());
    for (const pugi::xpath_node& hit : entries) {
        const pugi::xml_node entry = hit.node();
        // The element name comes first, then one part per extra column in column order, even when
        // its value is empty, so the keys of one table all have the same length.
        Key key(std::string(entry.name()));
        for (const std::string& column : extraKeys)
            key._allKeys.push_back(attributeMarkup(entry, column));
        std::string value = attributeMarkup(entry, language);
        // Falls back to English for an entry whose attribute in the chosen language is present but
        // empty.
        if (value.empty()) value = attributeMarkup(entry, DEFAULT_LANGUAGE_CODE);
        // The first entry with a key wins. A duplicate gets no place in order_ either, so
        // positions count distinct keys only.
        auto [it, added] = fresh.try_emplace(std::move(key), std::move(value));
        if (!added) {
            log().info("В словаре локализации есть дубликаты! Они будут пропущены.");
            continue;
        }
        order.push_back(&it->second);
    }
    dictionary = std::move(fresh);  // node-based: the texts keep their addresses
    order_ = std::move(order);
    return true;
}

// Whole part lists are compared, so a caller must pass one value for each extra column, in column
// order.
std::string DTextSource::GetLocalText(const std::string& key,
                                      const std::vector<std::string>& moreKeys) {
    if (moreKeys.empty()) return lookup(Key(key));
    std::vector<std::string> parts{key};
    parts.insert(parts.end(), moreKeys.begin(), moreKeys.end());
    return lookup(Key(std::move(parts)));
}

std::string DTextSource::GetLocalText(int index) {
    // Must come before the range check, since KeysTotal() is 0 until a table is built. An unbuilt
    // source gives an empty text here, as there is no key to show instead.
    Init(false);
    if (index < 0 || index >= KeysTotal()) return {};
    return *order_[static_cast<std::size_t>(index)];
}

std::string DTextSource::lookup(const Key& key) {
    Init(false);
    if (!inited_) {
        // No table to look in: the key itself, already reported with the resource.
        return key._allKeys.size() == 1 ? key._allKeys.front() : key.ToString();
    }
    if (auto it = dictionary.find(key); it != dictionary.end()) return it->second;
    // A key missing from a built table gives an empty text, and this error is written at each such
    // lookup, as it does not go through report().
    log().error("Не найден ключ локализации: " + key.ToString());
    return {};
}

void DTextSource::ChangeLanguage(const std::string& other) {
    if (!contains(languageCodes, other))
        log().info("Язык сменён на неизвестый, будет использован язык по умолчанию.");
    language = other;
    // The table holds the texts of a single language, so the flag is cleared to let Init(false) go
    // on to build().
    inited_ = false;
    Init(false);
}

void DTextSource::visit(FieldVisitor& v) {
    v.field("resource", resource);
    v.field("extraKeys", extraKeys);
    v.field("languageCodes", languageCodes);
    v.field("language", language);
    v.field("runtimeLanguageDefinition", runtimeLanguageDefinition);
}

DLocalizationManager& DLocalizationManager::Instance(Engine& engine) {
    InstanceRegistry& registry = instances(engine);
    if (auto* live = registry.get<DLocalizationManager>(); live && !live->destroyRequested())
        return *live;
    for (DLocalizationManager* found : engine.findObjectsOfType<DLocalizationManager>()) {
        // A manager can be on its way out by itself or along with its object, so both are asked.
        if (found->destroyRequested() || found->gameObject().destroyRequested()) continue;
        registry.set(found);
        return *found;
    }
    auto& made = engine.createObject(kAutoName).addComponent<DLocalizationManager>();
    registry.set(&made);
    // The resource must be set before Init(), because build() loads the file by that name.
    made.resource = kResource;
    made.runtimeLanguageDefinition = true;
    made.Init(false);
    return made;
}

}  // namespace bw::DTools
