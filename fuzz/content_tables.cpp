// The content tables on any text: the first byte picks which of the five tables the rest
// replaces (animals, products, flavours, sounds, machine), the other four are the game's own.
// A table either loads whole, with the promises the scene builders rely on, or fails with one
// error line that names its file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "catalogue/content_tables.h"
#include "support/temp_folder.h"

using namespace bw;
namespace fs = std::filesystem;

namespace {

// The order gives the first input byte its meaning: with five names, byte 7 picks 7 % 5 = 2,
// flavours.xml. Reordering or adding names makes stored inputs replace a different table.
const char* const kFiles[] = {"animals.xml", "products.xml", "flavours.xml", "sounds.xml",
                              "machine.xml"};

std::string readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds one folder with all five game tables, plus their text in memory, so that a replaced table
// can be put back without reading the assets again.
struct Tables {
    test::TempFolder folder{"content"};
    std::string original[std::size(kFiles)];
    Tables() {
        for (std::size_t i = 0; i < std::size(kFiles); ++i) {
            original[i] = readWhole(fs::path(BW_ASSET_DIR) / "content" / kFiles[i]);
            BW_FUZZ_CHECK(!original[i].empty());
            folder.write(kFiles[i], original[i]);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Built on the first input that is not empty and shared by every later one, so each input must
    // leave the folder as it found it.
    static Tables tables;
    const std::size_t which = data[0] % std::size(kFiles);
    // An input of one byte writes an empty table, which the loader must cope with too.
    tables.folder.write(kFiles[which], fuzz::asText(data + 1, size - 1));

    fuzz::QuietLog quiet;
    const std::optional<ContentTables> loaded =
        loadContentTables(tables.folder.path(), fs::path(BW_ASSET_DIR) / "art",
                          fs::path(BW_GENERATED_ASSET_DIR) / "sounds", quiet.log);
    // Put back before the checks and the early return, so that the next input again starts from
    // five original tables.
    tables.folder.write(kFiles[which], tables.original[which]);

    if (!loaded) {
        BW_FUZZ_CHECK(quiet.errors == 1);
        bool named = false;
        // Any of the five names passes, not only that of the replaced table.
        for (const char* file : kFiles)
            named = named || quiet.lastError.find(file) != std::string::npos;
        BW_FUZZ_CHECK(named);
        BW_FUZZ_CHECK(quiet.lastError.find('\n') == std::string::npos);
        return 0;
    }
    BW_FUZZ_CHECK(quiet.errors == 0);
    BW_FUZZ_CHECK(!loaded->animals.empty());
    for (std::size_t i = 0; i < loaded->animals.size(); ++i) {
        const AnimalEntry& animal = loaded->animals[i];
        // Numbers run from 1 without gaps in list order, so entry 0 has number 1. The lookup must
        // return the address of this very entry; a copy or an earlier entry with the same number
        // fails.
        BW_FUZZ_CHECK(animal.number == static_cast<std::int32_t>(i + 1));
        BW_FUZZ_CHECK(loaded->animal(animal.number) == &animal);
    }
    BW_FUZZ_CHECK(loaded->flavours.size() == std::size(kMilkTypeNames));
    for (std::size_t i = 0; i < loaded->flavours.size(); ++i) {
        BW_FUZZ_CHECK(loaded->flavours[i].tType == static_cast<int>(i));
        BW_FUZZ_CHECK(loaded->flavours[i].id == kMilkTypeNames[i]);
    }
    // Extra names and any order pass; only a missing fixed name fails.
    for (std::string_view name : kFixedSoundNames) {
        bool listed = false;
        for (const std::string& fixed : loaded->sounds.fixed)
            listed = listed || fixed == name;
        BW_FUZZ_CHECK(listed);
    }
    return 0;
}
