/*
 * Describes animals and products to field visitors, keeps the one content table alive across
 * scenes and stores locks as text. A product builds its store key from its own fields and passes
 * it to readStoredLock or writeStoredLock; these are free functions, so locks that belong to no
 * product can use them too. The start lock is the answer whenever the store has nothing usable to
 * say.
 */
#include "catalogue/animals.h"

#include <cctype>
#include <string>

#include "localization/string_tables.h"
#include "util/instances.h"

namespace bw {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

const char* boolText(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void animalCall::visit(FieldVisitor& v) {
    v.field("id", id);
    v.field("AnimalObjects", AnimalObjects);
    v.field("DilinkList", DilinkList);
    v.field("startTrack", startTrack);
    v.field("bg", bg);
    v.field("shareAnimalImage", shareAnimalImage);
}

std::string calls::Name(Engine& engine) const {
    return Localization::inst(engine).GetString(Name_L18N_Key);
}

std::string calls::GLOBAL_LOCK_KEY_FORMATED() const {
    // With the key "cheese" and the number 2 this gives "this_call_lock_key_cheese_2". Locks
    // already stored are found only by this exact text, so a change to the format would make them
    // read as their start locks.
    return "this_call_lock_key_" + KEY_GLOBAL_LOCK + "_" + std::to_string(KEY_GLOBAL_LOCK_NUMBER);
}

bool calls::LOCK_STATUS_GLOBAL(Engine& engine) const {
    return readStoredLock(engine, GLOBAL_LOCK_KEY_FORMATED(), IF_Start_Lock);
}

void calls::setLOCK_STATUS_GLOBAL(Engine& engine, bool locked) const {
    writeStoredLock(engine, GLOBAL_LOCK_KEY_FORMATED(), locked);
}

// The id is not visited; it only identifies the product while the content table is read.
void calls::visit(FieldVisitor& v) {
    v.field("Name_L18N_Key", Name_L18N_Key);
    v.field("IF_Start_Lock", IF_Start_Lock);
    v.field("KEY_GLOBAL_LOCK", KEY_GLOBAL_LOCK);
    v.field("KEY_GLOBAL_LOCK_NUMBER", KEY_GLOBAL_LOCK_NUMBER);
    v.field("ICON_GAME", ICON_GAME);
    v.field("ICON_IN_POPUP", ICON_IN_POPUP);
}

// An empty or blank text is unreadable like any other: " true " gives true, while "1" and "" give
// nothing.
std::optional<bool> parseStoredBool(std::string_view text) {
    text = trimmed(text);
    if (equalsNoCase(text, "True")) return true;
    if (equalsNoCase(text, "False")) return false;
    return std::nullopt;
}

bool readStoredLock(Engine& engine, std::string_view key, bool startLock) {
    const Prefs* prefs = engine.services().get<Prefs>();
    if (!prefs) return startLock;
    // Reading never creates the key.
    const std::string stored = prefs->getString(key, boolText(startLock));
    // The condition tests whether the text was readable, not the lock itself, so a stored "False"
    // is also returned here.
    if (auto value = parseStoredBool(stored)) return *value;
    // A lock is read on every frame that shows it: one line per key says all there is to say.
    if (engine.firstReport("unreadable stored lock " + std::string(key)))
        engine.log().error("Stored lock \"" + printable(key) + "\" holds \"" + printable(stored) +
                           "\", which is neither True nor False; it reads as its start lock.");
    return startLock;
}

void writeStoredLock(Engine& engine, std::string_view key, bool locked) {
    // Without a settings store the change is dropped silently, and readStoredLock goes on giving
    // the start lock.
    if (Prefs* prefs = engine.services().get<Prefs>()) prefs->setString(key, boolText(locked));
}

Animals* Animals::Instance(Engine& engine) {
    return registeredInstance<Animals>(engine);
}

void Animals::visit(FieldVisitor& v) {
    v.field("This_List", This_List);
    v.field("Products_List", Products_List);
    v.field("fruitSNDList", fruitSNDList);
    v.field("candlSNDList", candlSNDList);
    v.field("bucketSNDList", bucketSNDList);
}

void Animals::Awake() {
    // A table that comes second takes its whole object with it and returns before that object is
    // marked to survive scene loads.
    if (!claimInstance(*this)) {
        engine().destroy(gameObject());
        return;
    }
    engine().dontDestroyOnLoad(gameObject());
}

}  // namespace bw
