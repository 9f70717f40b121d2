/*
 * Reads the game's five XML tables and checks them on the way, so that the content arrives
 * complete or not at all. Each reader parses its file into a TableFile and wraps the elements in
 * Entry objects, whose getters convert one attribute or throw a TableError naming the file and the
 * entry. loadContentTables runs the readers in turn, and its single catch logs the first fault and
 * returns nothing. Animals must be read before sounds, because the sound table fills in fields of
 * the animals. The readers also fix the order that lookups by number or type depend on.
 */
#include "catalogue/content_tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <map>
#include <system_error>

#include "engine/base/compat.h"
#include "engine/base/data_folders.h"
#include "engine/base/file.h"
#include "engine/base/log.h"
#include "util/xml_text.h"

namespace bw {

namespace {

namespace fs = std::filesystem;

// Reference pixels: some fifty times the canvas's long side (1920), far past any real layout and
// far inside what the renderer's integer pixel sizes hold.
constexpr float kMaxReferenceExtent = 100000.0f;

// Thrown with the finished error line; caught once in loadContentTables.
struct TableError {
    std::string line;
};

struct Folders {
    fs::path art;
    fs::path sounds;
    const ClipCache* clips = nullptr;  // where set, it says which sounds there are
};

// One element of a table being read: its attributes are taken one by one, and any fault names
// the file and the entry ("animals.xml: animal 'cow', layer 2: ...").
// The child elements of a node, in document order (text and comments left out).
std::vector<pugi::xml_node> elements(pugi::xml_node parent) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element) out.push_back(child);
    return out;
}

// Holds references to the table's name and parsed text, so an Entry must not outlive the TableFile
// it came from. The label is its own copy, which lets nested entries build theirs from it.
class Entry {
  public:
    Entry(const std::string& file, const XmlText& xml, pugi::xml_node element, std::string label)
        : file_(file), xml_(xml), element_(element), label_(std::move(label)) {}

    // "animal 'cow'", or "animal at line 4" while the id is unknown.
    static std::string describe(const XmlText& xml, pugi::xml_node element, std::string_view kind) {
        // A missing id and an empty one both read as empty text here, so either way the message
        // falls back to the line number.
        const std::string id = element.attribute("id").value();
        if (!id.empty()) return std::string(kind) + " '" + printable(id) + "'";
        return std::string(kind) + " at line " + std::to_string(xml.line(element));
    }

    pugi::xml_node element() const { return element_; }
    const XmlText& xml() const { return xml_; }
    const std::string& label() const { return label_; }

    // Being noreturn, it can end a getter such as boolean without a return value after it, and
    // code behind a failed check can rely on the check having held.
    [[noreturn]] void fail(const std::string& problem) const {
        throw TableError{file_ + ": " + label_ + ": " + problem};
    }

    // Refuses names that are not listed, so a misspelt optional attribute is reported and not
    // silently ignored. It does not ask whether the listed ones are present; that falls to the
    // getters.
    void allowAttributes(std::initializer_list<std::string_view> names) const {
        for (pugi::xml_attribute a : element_.attributes())
            if (std::find(names.begin(), names.end(), a.name()) == names.end())
                fail("unknown attribute '" + printable(a.name()) + "'");
    }
    // An empty list means that the element may have no child elements at all. Text directly inside
    // the element is refused in either case, since the tables keep their values in attributes.
    void allowChildren(std::initializer_list<std::string_view> names) const {
        for (pugi::xml_node c : elements(element_))
            if (std::find(names.begin(), names.end(), c.name()) == names.end())
                fail("unexpected element <" + printable(c.name()) + "> at line " +
                     std::to_string(xml_.line(c)));
        if (!directText(element_).empty())
            fail("unexpected text inside <" + std::string(element_.name()) + ">");
    }

    // The other getters all start here, so no attribute they read may be missing or empty.
    // readSounds relies on this when it takes an empty start track as a sign that an animal had no
    // entry.
    std::string text(std::string_view name) const {
        // The copy gives pugixml the null-terminated name it needs, which a string_view does not
        // promise.
        const std::string key(name);
        const pugi::xml_attribute value = element_.attribute(key.c_str());
        if (!value) fail("missing attribute '" + key + "'");
        if (!*value.value()) fail("attribute '" + key + "' is empty");
        return value.value();
    }

    bool boolean(std::string_view name) const {
        const std::string value = text(name);
        if (value == "true") return true;
        if (value == "false") return false;
        fail("attribute '" + std::string(name) + "' is '" + printable(value) +
             "', not true or false");
    }

    std::int32_t integer(std::string_view name) const {
        const std::string value = text(name);
        std::int32_t result = 0;
        auto [end, ec] = bw::fromChars(value.data(), value.data() + value.size(), result);
        // Overflow is tested first, because it also counts as an error in the next test and would
        // then be reported as not being a whole number.
        if (ec == std::errc::result_out_of_range)
            fail("attribute '" + std::string(name) + "' is '" + printable(value) +
                 "', out of range");
        // The number must use up the whole text: "12px" stops at the p, short of the end, and is
        // refused.
        if (ec != std::errc() || end != value.data() + value.size())
            fail("attribute '" + std::string(name) + "' is '" + printable(value) +
                 "', not a whole number");
        return result;
    }

    // A position or size on the reference canvas, at most kMaxReferenceExtent from 0.
    float number(std::string_view name) const {
        const std::string value = text(name);
        float result = 0;
        auto [end, ec] = bw::fromChars(value.data(), value.data() + value.size(), result);
        // NaN has to be caught here, because every comparison with it is false and it would pass
        // the bound below.
        if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(result))
            fail("attribute '" + std::string(name) + "' is '" + printable(value) +
                 "', not a number");
        if (std::fabs(result) > kMaxReferenceExtent)
            fail("attribute '" + std::string(name) + "' is '" + printable(value) +
                 "', past the bound of " + std::to_string(static_cast<int>(kMaxReferenceExtent)) +
                 " reference pixels");
        return result;
    }

    // An opaque colour as three channels from 0 to 1, red green blue: "0.97 0.95 0.91".
    Color colour(std::string_view name) const {
        const std::string value = text(name);
        float channels[3] = {};
        const char* at = value.data();
        const char* const end = value.data() + value.size();
        // Each turn skips spaces, reads one number and moves on to where that number ended.
        // "1,1,1" therefore fails on the second turn, which finds a comma where a number should
        // start.
        for (float& channel : channels) {
            while (at < end && *at == ' ')
                ++at;
            auto [next, ec] = bw::fromChars(at, end, channel);
            // The finite test is needed beside the range test, since NaN is neither below 0 nor
            // above 1.
            if (ec != std::errc() || !std::isfinite(channel) || channel < 0 || channel > 1)
                fail("attribute '" + std::string(name) + "' is '" + printable(value) +
                     "', not three channels from 0 to 1 (\"0.97 0.95 0.91\")");
            at = next;
        }
        while (at < end && *at == ' ')
            ++at;
        // Anything but spaces after the third channel is refused, so a fourth number such as an
        // alpha value is an error.
        if (at != end)
            fail("attribute '" + std::string(name) + "' is '" + printable(value) +
                 "', not three channels from 0 to 1 (\"0.97 0.95 0.91\")");
        return {channels[0], channels[1], channels[2], 1};
    }

    // Widths and heights go through here and positions through number: a position may be zero or
    // negative, an extent may not.
    float size(std::string_view name) const {
        float value = number(name);
        if (value <= 0) fail("attribute '" + std::string(name) + "' must be above 0");
        return value;
    }

    // A picture path relative to the art folder, checked to exist.
    std::string picture(std::string_view name, const Folders& folders) const {
        const std::string value = text(name);
        fs::path relative(value);
        // Any ".." part is refused, even where the path would end up inside the folder again, as
        // in "a/../b.svg".
        bool escapes = std::any_of(relative.begin(), relative.end(),
                                   [](const fs::path& part) { return part == ".."; });
        // An absolute path must be refused before the join below, because joining a folder with an
        // absolute path drops the folder.
        if (relative.is_absolute() || escapes)
            fail("picture " + printable(value) + " must be a path inside the art folder");
        // With an error code the test does not throw, so a path that cannot be examined counts as
        // not found and becomes an ordinary table error.
        std::error_code ec;
        if (!fs::is_regular_file(folders.art / relative, ec))
            fail("picture " + printable(value) + " not found");
        return value;
    }

    // A sound name, checked to exist as NAME.wav in the sound folder.
    std::string sound(std::string_view name, const Folders& folders) const {
        const std::string value = text(name);
        // The name becomes a file stem, so separators and dots are not allowed. The test spells
        // out the ASCII ranges and thus does not depend on the locale.
        bool plain = std::all_of(value.begin(), value.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '_' || c == '-';
        });
        if (!plain)
            fail("sound name '" + printable(value) +
                 "' may hold only letters, digits, '_' and '-'");
        // When the cache makes its clips, it is asked in place of the disk, and no file has to
        // exist for the name. In all other cases the WAV file itself must be there.
        if (folders.clips && folders.clips->makesClips()) {
            if (!folders.clips->has(value)) fail("sound '" + value + "' is not one the game makes");
            return value;
        }
        std::error_code ec;
        if (!fs::is_regular_file(folders.sounds / (value + ".wav"), ec))
            fail("sound file " + value + ".wav not found in " + folders.sounds.string());
        return value;
    }

  private:
    const std::string& file_;
    const XmlText& xml_;
    pugi::xml_node element_;
    std::string label_;
};

// A parsed table file with its root checked.
struct TableFile {
    std::string name;  // as shown in messages
    XmlText xml;

    pugi::xml_node root() const { return xml.root(); }
    std::vector<pugi::xml_node> entries() const { return elements(root()); }
    int line(pugi::xml_node node) const { return xml.line(node); }
    // The entry refers to this table's name and parsed text, so the table must stay where it is
    // while the entry is in use.
    Entry entry(pugi::xml_node node, std::string label) const {
        return Entry(name, xml, node, std::move(label));
    }
    Entry whole() const { return entry(root(), "<" + std::string(root().name()) + ">"); }
};

// Read whole and parsed; the table keeps what it needs to give line numbers.
void readTable(TableFile& table, const fs::path& contentDir, const char* fileName,
               const char* rootName) {
    table.name = (contentDir / fileName).string();
    std::error_code ec;
    // A folder is recognised before reading, so that it gets its own message and not whatever
    // error the read would give.
    if (fs::is_directory(contentDir / fileName, ec))
        throw TableError{table.name + ": is a folder, not a file"};
    std::error_code error;
    const std::optional<std::string> bytes = readWholeFile(contentDir / fileName, error);
    if (!bytes) {
        throw TableError{table.name + (error == std::errc::no_such_file_or_directory
                                           ? std::string(": cannot be opened")
                                           : ": cannot be read (" + error.message() + ")")};
    }
    // Parsing comes before the root check, since there is no root to compare until the text has
    // been parsed.
    if (!table.xml.parse(*bytes)) throw TableError{table.name + ": " + table.xml.error()};
    if (std::string_view(table.root().name()) != rootName)
        throw TableError{table.name + ": the root element is <" + printable(table.root().name()) +
                         ">, expected <" + rootName + ">"};
}

// <PARENT><ITEM ATTR="name"/>...</PARENT>: at least one sound, none twice.
std::vector<std::string> readSoundList(const std::string& file, const Entry& parent,
                                       std::string_view item, std::string_view attribute,
                                       const Folders& folders) {
    parent.allowChildren({item});
    std::vector<std::string> names;
    for (pugi::xml_node child : elements(parent.element())) {
        // The child takes its parent's label, so a bad sound is reported under the animal, flavour
        // or list it belongs to.
        Entry entry(file, parent.xml(), child, parent.label());
        entry.allowAttributes({attribute});
        std::string name = entry.sound(attribute, folders);
        if (std::find(names.begin(), names.end(), name) != names.end())
            parent.fail("sound " + name + " is listed twice");
        names.push_back(std::move(name));
    }
    // Callers count on a returned list never being empty; readSounds uses that to notice a flavour
    // listed twice.
    if (names.empty()) parent.fail("no sounds listed");
    return names;
}

TeatEntry readTeat(const Entry& teat, const Folders& folders) {
    teat.allowAttributes({"picture", "marker", "x", "y", "w", "h", "squirt_x", "squirt_y"});
    // A teat is described by its attributes alone, so any child element is an error.
    teat.allowChildren({});
    TeatEntry t;
    t.picture = teat.picture("picture", folders);
    t.marker = teat.picture("marker", folders);
    t.x = teat.number("x");
    t.y = teat.number("y");
    t.w = teat.size("w");
    t.h = teat.size("h");
    t.squirtX = teat.number("squirt_x");
    t.squirtY = teat.number("squirt_y");
    return t;
}

// Checks each animal by itself inside the loop, and the numbering as a whole once all are known.
// The start track and the stroke sounds stay empty here and are filled in by readSounds.
std::vector<AnimalEntry> readAnimals(const fs::path& contentDir, const Folders& folders) {
    TableFile table;
    readTable(table, contentDir, "animals.xml", "animals");
    table.whole().allowChildren({"animal"});
    std::vector<AnimalEntry> animals;
    // The maps remember who used an id, a lock key or a number first, so that a message about a
    // duplicate can point to the earlier animal.
    std::map<std::string, int> idLines, lockLines;
    std::map<std::int32_t, std::string> numbers;
    for (pugi::xml_node element : table.entries()) {
        Entry entry = table.entry(element, Entry::describe(table.xml, element, "animal"));
        entry.allowAttributes(
            {"number", "id", "lock_key", "start_locked", "background", "share_picture", "icon"});
        entry.allowChildren({"layer"});
        AnimalEntry animal;
        animal.id = entry.text("id");
        // emplace leaves an existing entry alone when the key is taken, so the iterator then leads
        // to the line of the first animal with this id.
        if (auto [it, fresh] = idLines.emplace(animal.id, table.line(element)); !fresh)
            entry.fail("id '" + printable(animal.id) + "' is already used by the animal at line " +
                       std::to_string(it->second));
        animal.number = entry.integer("number");
        // Numbers start at 1, since the finished list is indexed by number - 1.
        if (animal.number < 1)
            entry.fail("number " + std::to_string(animal.number) + " must be 1 or more");
        if (auto [it, fresh] = numbers.emplace(animal.number, animal.id); !fresh)
            entry.fail("number " + std::to_string(animal.number) + " is already used by animal '" +
                       printable(it->second) + "'");
        animal.lockKey = entry.text("lock_key");
        if (auto [it, fresh] = lockLines.emplace(animal.lockKey, table.line(element)); !fresh)
            entry.fail("lock key '" + printable(animal.lockKey) +
                       "' is already used by the animal at line " + std::to_string(it->second));
        animal.isLock = entry.boolean("start_locked");
        animal.bg = entry.picture("background", folders);
        animal.shareAnimalImage = entry.picture("share_picture", folders);
        animal.icon = entry.picture("icon", folders);

        int layerNumber = 0;
        for (pugi::xml_node layerElement : elements(element)) {
            ++layerNumber;
            // Labels grow with the nesting, so a fault deep inside reads like "animal 'cow', layer
            // 2, teat 1". Layers and teats have no id and are counted from 1 in document order,
            // teats anew in each layer.
            Entry layer =
                table.entry(layerElement, entry.label() + ", layer " + std::to_string(layerNumber));
            layer.allowAttributes({"picture", "behind_bucket", "x", "y", "w", "h"});
            layer.allowChildren({"teat"});
            AnimalLayerEntry l;
            l.picture = layer.picture("picture", folders);
            l.peredBucket = layer.boolean("behind_bucket");
            l.x = layer.number("x");
            l.y = layer.number("y");
            l.w = layer.size("w");
            l.h = layer.size("h");
            int teatNumber = 0;
            for (pugi::xml_node teatElement : elements(layerElement)) {
                ++teatNumber;
                Entry teat = table.entry(teatElement,
                                         layer.label() + ", teat " + std::to_string(teatNumber));
                l.teats.push_back(readTeat(teat, folders));
            }
            animal.layers.push_back(std::move(l));
        }
        if (animal.layers.empty()) entry.fail("no layers");
        // A single layer may have no teats, but the animal as a whole needs at least one.
        if (animal.teatCount() == 0) entry.fail("no teats in any layer");
        animals.push_back(std::move(animal));
    }
    if (animals.empty()) table.whole().fail("no animals");

    // The game finds an animal at position number - 1.
    std::stable_sort(
        animals.begin(), animals.end(),
        [](const AnimalEntry& a, const AnimalEntry& b) { return a.number < b.number; });
    // The numbers are distinct and at least 1, so after sorting they have no gap exactly when
    // position k holds k + 1. With the numbers 1, 2 and 4, position 2 holds 4 where 3 is due, and
    // the message names 3 as missing.
    for (std::size_t k = 0; k < animals.size(); ++k) {
        if (animals[k].number != static_cast<std::int32_t>(k + 1))
            throw TableError{table.name + ": animal '" + printable(animals[k].id) + "': number " +
                             std::to_string(animals[k].number) +
                             " leaves a gap, no animal has number " + std::to_string(k + 1)};
    }
    return animals;
}

// Products keep the order of the file; only their ids are compared with one another.
std::vector<calls> readProducts(const fs::path& contentDir, const Folders& folders) {
    TableFile table;
    readTable(table, contentDir, "products.xml", "products");
    table.whole().allowChildren({"product"});
    std::vector<calls> products;
    std::map<std::string, int> idLines;
    for (pugi::xml_node element : table.entries()) {
        Entry entry = table.entry(element, Entry::describe(table.xml, element, "product"));
        entry.allowAttributes({"id", "name_key", "lock_key", "lock_number", "start_locked",
                               "icon_game", "icon_popup"});
        entry.allowChildren({});
        calls p;
        p.id = entry.text("id");
        if (auto [it, fresh] = idLines.emplace(p.id, table.line(element)); !fresh)
            entry.fail("id '" + printable(p.id) + "' is already used by the product at line " +
                       std::to_string(it->second));
        p.Name_L18N_Key = entry.text("name_key");
        // An unknown key stops the load here, and not later when the product's name is shown as
        // the dictionary's error text.
        if (std::find(std::begin(kProductNameKeys), std::end(kProductNameKeys), p.Name_L18N_Key) ==
            std::end(kProductNameKeys))
            entry.fail("name key '" + printable(p.Name_L18N_Key) +
                       "' is not a product name of the game");
        p.KEY_GLOBAL_LOCK = entry.text("lock_key");
        // Any whole number that fits is accepted, as it only becomes part of the text of the store
        // key.
        p.KEY_GLOBAL_LOCK_NUMBER = entry.integer("lock_number");
        p.IF_Start_Lock = entry.boolean("start_locked");
        p.ICON_GAME = entry.picture("icon_game", folders);
        p.ICON_IN_POPUP = entry.picture("icon_popup", folders);
        products.push_back(std::move(p));
    }
    if (products.empty()) table.whole().fail("no products");
    return products;
}

std::vector<FlavourEntry> readFlavours(const fs::path& contentDir, const Folders& folders) {
    TableFile table;
    readTable(table, contentDir, "flavours.xml", "flavours");
    table.whole().allowChildren({"flavour"});
    std::vector<FlavourEntry> flavours;
    for (pugi::xml_node element : table.entries()) {
        Entry entry = table.entry(element, Entry::describe(table.xml, element, "flavour"));
        entry.allowAttributes(
            {"id", "bucket", "need_scale", "lock_key", "start_locked", "button", "stream"});
        entry.allowChildren({"splash"});
        FlavourEntry f;
        f.id = entry.text("id");
        // The type is the position of the id in the list of milk type names, so the third name
        // gives type 2. Reordering that list changes the types and with them the order of the
        // result.
        auto known = std::find(std::begin(kMilkTypeNames), std::end(kMilkTypeNames), f.id);
        if (known == std::end(kMilkTypeNames))
            entry.fail("not a milk type (standart, malin, mandms or juice)");
        f.tType = static_cast<int>(known - std::begin(kMilkTypeNames));
        for (const FlavourEntry& earlier : flavours)
            if (earlier.id == f.id) entry.fail("listed twice");
        f.bucketSprite = entry.picture("bucket", folders);
        f.needScale = entry.boolean("need_scale");
        f.LockKey = entry.text("lock_key");
        f.isStartLock = entry.boolean("start_locked");
        f.buttonPicture = entry.picture("button", folders);
        f.stream = entry.colour("stream");
        for (pugi::xml_node splashElement : elements(element)) {
            // Splash pictures carry the flavour's own label, so a missing picture is reported
            // under the flavour's name.
            Entry splash = table.entry(splashElement, entry.label());
            splash.allowAttributes({"picture"});
            splash.allowChildren({});
            f.splashList.push_back(splash.picture("picture", folders));
        }
        if (f.splashList.empty()) entry.fail("no splash pictures");
        flavours.push_back(std::move(f));
    }
    // Unknown and repeated ids were refused above, so once each name is found there is exactly one
    // flavour per milk type.
    for (std::string_view name : kMilkTypeNames) {
        bool present = std::any_of(flavours.begin(), flavours.end(),
                                   [&](const FlavourEntry& f) { return f.id == name; });
        if (!present)
            throw TableError{table.name + ": flavour '" + std::string(name) + "' is missing"};
    }
    // Every type from 0 up now occurs once, so after sorting a flavour stands at the position
    // given by its tType. With no equal elements the sort need not be stable.
    std::sort(flavours.begin(), flavours.end(),
              [](const FlavourEntry& a, const FlavourEntry& b) { return a.tType < b.tType; });
    return flavours;
}

// Fills the sound lists and each animal's start track and stroke sounds.
SoundLists readSounds(const fs::path& contentDir, const Folders& folders,
                      std::vector<AnimalEntry>& animals) {
    TableFile table;
    readTable(table, contentDir, "sounds.xml", "sounds");
    table.whole().allowChildren({"fixed", "animal", "flavour", "bucket"});
    SoundLists lists;
    bool haveFixed = false, haveBucket = false;
    std::vector<std::string> animalsDone;
    for (pugi::xml_node element : table.entries()) {
        const std::string elementName = element.name();
        if (elementName == "fixed" || elementName == "bucket") {
            Entry entry = table.entry(element, "<" + elementName + ">");
            entry.allowAttributes({});
            // The reference picks the flag for this element, so one test and one assignment serve
            // both lists.
            bool& seen = elementName == "fixed" ? haveFixed : haveBucket;
            if (seen) entry.fail("listed twice");
            seen = true;
            if (elementName == "fixed") {
                // Each list has its own element and attribute names: a fixed sound is written as a
                // sound element with a name, a bucket sound as a splash element with a sound.
                lists.fixed = readSoundList(table.name, entry, "sound", "name", folders);
            } else {
                lists.bucketSNDList = readSoundList(table.name, entry, "splash", "sound", folders);
            }
        } else if (elementName == "animal") {
            Entry entry = table.entry(element, Entry::describe(table.xml, element, "animal"));
            entry.allowAttributes({"id", "start_track"});
            const std::string& id = entry.text("id");
            auto animal = std::find_if(animals.begin(), animals.end(),
                                       [&](const AnimalEntry& a) { return a.id == id; });
            if (animal == animals.end()) entry.fail("no such animal in animals.xml");
            // Animals already handled are tracked by id, so a second entry is refused before it
            // can overwrite the sounds of the first.
            if (std::find(animalsDone.begin(), animalsDone.end(), id) != animalsDone.end())
                entry.fail("listed twice");
            animalsDone.push_back(id);
            animal->startTrack = entry.sound("start_track", folders);
            animal->DilinkList = readSoundList(table.name, entry, "stroke", "sound", folders);
        } else {
            // Only flavour elements get this far, because allowChildren has refused any other
            // name. A new kind of element needs a branch of its own above this one.
            Entry entry = table.entry(element, Entry::describe(table.xml, element, "flavour"));
            entry.allowAttributes({"id"});
            const std::string& id = entry.text("id");
            std::vector<std::string>* list = id == "malin"    ? &lists.fruitSNDList
                                             : id == "mandms" ? &lists.candlSNDList
                                                              : nullptr;
            if (!list) entry.fail("only malin and mandms have stroke sounds of their own");
            // A list that is not empty has been read before, since readSoundList never returns an
            // empty one; no separate flag is needed.
            if (!list->empty()) entry.fail("listed twice");
            *list = readSoundList(table.name, entry, "stroke", "sound", folders);
        }
    }
    if (!haveFixed) throw TableError{table.name + ": <fixed> is missing"};
    // The fixed list must hold every one of these names but may hold more, and the extra ones stay
    // in the list.
    for (std::string_view name : kFixedSoundNames)
        if (std::find(lists.fixed.begin(), lists.fixed.end(), name) == lists.fixed.end())
            throw TableError{table.name + ": <fixed>: sound " + std::string(name) + " is missing"};
    // An empty start track means that the table had no entry for this animal, because an entry
    // with a missing or empty one is refused while it is read.
    for (const AnimalEntry& animal : animals)
        if (animal.startTrack.empty())
            throw TableError{table.name + ": animal '" + printable(animal.id) +
                             "': no sounds listed"};
    if (lists.fruitSNDList.empty()) throw TableError{table.name + ": flavour 'malin' is missing"};
    if (lists.candlSNDList.empty()) throw TableError{table.name + ": flavour 'mandms' is missing"};
    if (!haveBucket) throw TableError{table.name + ": <bucket> is missing"};
    return lists;
}

// Parts keep the order of the file, which matters because the first one has a role of its own when
// the machine starts.
std::vector<MachinePartEntry> readMachine(const fs::path& contentDir, const Folders& folders) {
    TableFile table;
    readTable(table, contentDir, "machine.xml", "machine");
    table.whole().allowChildren({"part"});
    std::vector<MachinePartEntry> parts;
    int number = 0;
    for (pugi::xml_node element : table.entries()) {
        ++number;
        // Parts have no id, so messages name them by their position, counted from 1.
        Entry entry = table.entry(element, "part " + std::to_string(number));
        entry.allowAttributes({"picture", "shakes", "mirrored", "x", "y", "w", "h"});
        entry.allowChildren({});
        MachinePartEntry part;
        part.picture = entry.picture("picture", folders);
        part.isAnimation = entry.boolean("shakes");
        // This attribute is optional: when it is absent the getter is not called and the part is
        // not mirrored. When present it must be true or false like any other.
        part.mirrored = element.attribute("mirrored") && entry.boolean("mirrored");
        part.x = entry.number("x");
        part.y = entry.number("y");
        part.w = entry.size("w");
        part.h = entry.size("h");
        parts.push_back(std::move(part));
    }
    // The machine starts once its first part has faded in, so it needs one.
    if (parts.empty()) table.whole().fail("no parts");
    return parts;
}

// The bucket is drawn as a back and a front around the milk when the art has a back.
BucketArt findBucketArt(const Folders& folders) {
    std::error_code ec;
    if (fs::is_regular_file(folders.art / "bucket/bucket_back.svg", ec))
        return {"bucket/bucket_back.svg", "bucket/bucket.svg"};
    // This test runs only when there is no back picture; then the plain bucket is needed by itself
    // and its absence fails the load.
    if (!fs::is_regular_file(folders.art / "bucket/bucket.svg", ec))
        throw TableError{(folders.art / "bucket/bucket.svg").string() + ": picture not found"};
    // Without a back picture the whole bucket takes the first place and the second stays empty.
    return {"bucket/bucket.svg", ""};
}

}  // namespace

// Nothing is returned unless every step succeeds, so callers never see half-filled tables.
// Exceptions other than TableError are not caught here and pass on to the caller.
std::optional<ContentTables> loadContentTables(const std::filesystem::path& contentDir,
                                               const std::filesystem::path& artDir,
                                               const std::filesystem::path& soundDir, Log& log,
                                               const ClipCache* clips) {
    Folders folders{artDir, soundDir, clips};
    try {
        ContentTables tables;
        tables.animals = readAnimals(contentDir, folders);
        tables.products = readProducts(contentDir, folders);
        tables.flavours = readFlavours(contentDir, folders);
        // This call also writes to the animals just read, adding their start tracks and stroke
        // sounds, so it cannot move ahead of readAnimals.
        tables.sounds = readSounds(contentDir, folders, tables.animals);
        tables.machineParts = readMachine(contentDir, folders);
        tables.bucket = findBucketArt(folders);
        return tables;
    } catch (const TableError& error) {
        // The first fault ends the load, so each run reports one error; a second mistake shows up
        // only after the first is mended.
        log.error(error.line);
        return std::nullopt;
    }
}

// Tables and pictures come from the asset folder, sounds from the folder of generated assets. The
// cache may be null, and then the sound files on disk are checked.
std::optional<ContentTables> loadGameContentTables(Log& log, const ClipCache* clips) {
    const fs::path assets = assetFolder();
    return loadContentTables(assets / "content", assets / "art", generatedAssetFolder() / "sounds",
                             log, clips);
}

// Adds up the teats of all layers; readAnimals uses the sum to refuse an animal that has none.
std::size_t AnimalEntry::teatCount() const {
    std::size_t count = 0;
    for (const AnimalLayerEntry& layer : layers)
        count += layer.teats.size();
    return count;
}

// Works by position and not by search: number 1 is at index 0, which holds because readAnimals
// sorts the list and refuses gaps. Anyone changing the list must keep that order.
const AnimalEntry* ContentTables::animal(std::int32_t number) const {
    // The test for numbers below 1 comes first, because a negative number turned into an unsigned
    // size would become a huge one.
    if (number < 1 || static_cast<std::size_t>(number) > animals.size()) return nullptr;
    return &animals[static_cast<std::size_t>(number) - 1];
}

// The id must match exactly, including letter case; the result is null when no flavour has it and
// otherwise points into this table, so it lasts only as long as the list is unchanged.
const FlavourEntry* ContentTables::flavour(std::string_view id) const {
    for (const FlavourEntry& f : flavours)
        if (f.id == id) return &f;
    return nullptr;
}

// Collects each name once, in the order of first use: fixed sounds, then each animal's start track
// and strokes, then the flavour and bucket lists. A sound shared by two animals appears only at
// its first place.
std::vector<std::string> ContentTables::allSoundNames() const {
    std::vector<std::string> names;
    auto add = [&](const std::string& name) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    for (const std::string& n : sounds.fixed)
        add(n);
    for (const AnimalEntry& a : animals) {
        add(a.startTrack);
        for (const std::string& n : a.DilinkList)
            add(n);
    }
    for (const auto* list : {&sounds.fruitSNDList, &sounds.candlSNDList, &sounds.bucketSNDList})
        for (const std::string& n : *list)
            add(n);
    return names;
}

}  // namespace bw
