// The content tables the game is built from: animals with their picture layers and teats, dairy
// products (the catalogue's own records), milk flavours and the sound lists. Read from the XML
// files of assets/content/; every picture and sound they name is checked to exist before the game
// starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/animals.h"
#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/base/math.h"

namespace bw {

// Coordinates are on the 1080x1920 reference canvas: origin top-left, y down. Picture paths are
// relative to the art folder (assets/art/).
struct TeatEntry {
    std::string picture;
    std::string marker;  // the glow shown while this teat is highlighted
    float x = 0, y = 0, w = 0, h = 0;
    float squirtX = 0, squirtY = 0;  // where the milk leaves the teat
};

struct AnimalLayerEntry {
    std::string picture;
    bool peredBucket = false;  // drawn behind the bucket; otherwise in front of bucket and splashes
    float x = 0, y = 0, w = 0, h = 0;
    std::vector<TeatEntry> teats;  // drawn on top of the layer, in this order
};

// One animal: the catalogue's own record (id, DilinkList, startTrack, bg, shareAnimalImage; its
// AnimalObjects stay empty here, the layers' templates are the scene builder's), and what the
// scenes build it from.
struct AnimalEntry : animalCall {
    std::int32_t number = 0;  // 1-based; animals[number - 1] is this entry
    std::string lockKey;      // the name of its selector object, under which its lock is stored
    bool isLock = false;      // locked on a fresh install
    std::string icon;         // the selector button's picture
    std::vector<AnimalLayerEntry> layers;  // drawing order within each side of the bucket

    std::size_t teatCount() const;
};

struct FlavourEntry {
    std::string id;  // the milkType name: standart, malin, mandms, juice
    int tType = 0;   // the milkType value: 0 to 3, also its position in the table
    std::string bucketSprite;
    std::vector<std::string> splashList;
    bool needScale = false;
    std::string LockKey;
    bool isStartLock = false;
    std::string buttonPicture;  // the flavour's button on the panel
    Color stream;               // the milk's colour as it pours into the bucket
};

// One part of the milking machine, drawn in list order.
struct MachinePartEntry {
    std::string picture;
    bool isAnimation = false;  // shakes while the machine works
    bool mirrored = false;     // drawn flipped left to right
    float x = 0, y = 0, w = 0, h = 0;
};

// The bucket's pictures around the milk: with a separate back the milk is drawn inside the
// bucket (back, milk, front); without one the bucket is drawn behind the milk and `front` is
// empty.
struct BucketArt {
    std::string back;
    std::string front;
};

struct SoundLists {
    std::vector<std::string> fixed;         // the names the code plays directly (click, popOn, ...)
    std::vector<std::string> fruitSNDList;  // malin strokes
    std::vector<std::string> candlSNDList;  // mandms strokes
    std::vector<std::string> bucketSNDList;  // splashes landing, malin and mandms
};

struct ContentTables {
    std::vector<AnimalEntry> animals;    // sorted by number, numbers 1..N without gaps
    std::vector<calls> products;         // picker order: the catalogue's Products_List
    std::vector<FlavourEntry> flavours;  // milkType order, all four present
    SoundLists sounds;
    std::vector<MachinePartEntry> machineParts;  // machine.xml
    BucketArt bucket;

    // Null for a number or name outside the tables.
    const AnimalEntry* animal(std::int32_t number) const;
    const FlavourEntry* flavour(std::string_view id) const;
    // Every sound the tables name, each once, in table order.
    std::vector<std::string> allSoundNames() const;
};

// The four milkType names in value order.
inline constexpr std::string_view kMilkTypeNames[] = {"standart", "malin", "mandms", "juice"};
// The sounds the game code plays by name; sounds.xml must list each under <fixed>.
inline constexpr std::string_view kFixedSoundNames[] = {
    "click", "popOn", "popOff", "share", "result", "level", "idle", "m_idle", "m1", "m2"};
// The product name keys of the built-in dictionary.
inline constexpr std::string_view kProductNameKeys[] = {
    "milk", "cottage", "s_cream", "m_shake", "butter", "cheese", "yogurt", "cream", "kefir"};

// Reads animals.xml, products.xml, flavours.xml, sounds.xml and machine.xml from contentDir and
// checks every picture under artDir and every sound as soundDir/NAME.wav (or, with clips that
// are made rather than read, as a name those clips make). On any fault logs one error line
// naming the file and the entry, and returns nullopt.
std::optional<ContentTables> loadContentTables(const std::filesystem::path& contentDir,
                                               const std::filesystem::path& artDir,
                                               const std::filesystem::path& soundDir, Log& log,
                                               const ClipCache* clips = nullptr);

// The tables of the game's own assets (engine/base/data_folders.h): content/, art/ and the
// synthesised sounds/, or the sounds `clips` make when it makes them.
std::optional<ContentTables> loadGameContentTables(Log& log, const ClipCache* clips = nullptr);

}  // namespace bw
