/*
 * Checks the loader that reads five XML tables, resolves the pictures and sounds they name, and
 * returns either complete ContentTables or nothing and one logged error. The first test loads the
 * game's own tables. The others use ContentFixture, which writes a small valid set into a
 * temporary folder, and, except in the plain reading test, change it before the load by editing
 * text, removing files or adding one. The expected errors hold positions and entry names, so the
 * texts of the fixture and the table of faults have to be changed together.
 */
#include "catalogue/content_tables.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include "support/temp_folder.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// The game's own tables, against the real art and the synthesised sounds.
TEST(ContentTables, GameTablesLoadAndEveryReferenceResolves) {
    LogCapture capture;
    Log log(capture.sink());
    std::optional<ContentTables> tables = loadGameContentTables(log);
    ASSERT_TRUE(tables.has_value()) << (capture.lines.empty() ? "" : capture.lines[0].text);
    EXPECT_TRUE(capture.lines.empty());

    const std::vector<std::string> ids = {"cow", "goat", "sheep", "camel", "elk", "horse"};
    const std::vector<std::size_t> teats = {4, 2, 2, 4, 4, 2};
    ASSERT_EQ(tables->animals.size(), ids.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const AnimalEntry& a = tables->animals[k];
        // Animals stand in the order of their numbers, which start at 1: index 0 holds the cow
        // with number 1. Lookups go by number, so 0 and 7 fall outside 1 to 6 and give null.
        EXPECT_EQ(a.number, static_cast<int>(k + 1));
        EXPECT_EQ(a.id, ids[k]);
        EXPECT_EQ(a.teatCount(), teats[k]) << a.id;
        EXPECT_EQ(a.isLock, k >= 2) << a.id << ": only cow and goat start unlocked";
        // Sound names follow from the id: cow gives cow_start and cow_milk_1 to cow_milk_3. An
        // animal whose tracks are named in another way would fail here.
        EXPECT_EQ(a.startTrack, a.id + "_start");
        EXPECT_EQ(a.DilinkList,
                  (std::vector<std::string>{a.id + "_milk_1", a.id + "_milk_2", a.id + "_milk_3"}));
        EXPECT_EQ(tables->animal(a.number), &a);
    }
    EXPECT_EQ(tables->animal(0), nullptr);
    EXPECT_EQ(tables->animal(7), nullptr);

    const std::vector<std::string> products = {"milk",       "cottage_cheese", "sour_cream",
                                               "milk_shake", "butter",         "cheese",
                                               "yogurt",     "cream",          "kefir"};
    // Name keys run beside products and differ from the ids in three places: cottage, s_cream and
    // m_shake. Pictures follow the id, so sour_cream has products/sour_cream_big.svg.
    const std::vector<std::string> nameKeys = {"milk",   "cottage", "s_cream", "m_shake", "butter",
                                               "cheese", "yogurt",  "cream",   "kefir"};
    ASSERT_EQ(tables->products.size(), products.size());
    std::set<std::string> lockKeys;
    for (std::size_t k = 0; k < products.size(); ++k) {
        const calls& p = tables->products[k];
        EXPECT_EQ(p.id, products[k]);
        EXPECT_EQ(p.Name_L18N_Key, nameKeys[k]);
        bool unlocked = p.id == "milk" || p.id == "butter" || p.id == "cheese";
        EXPECT_EQ(p.IF_Start_Lock, !unlocked) << p.id;
        EXPECT_EQ(p.ICON_GAME, "products/" + p.id + "_big.svg");
        EXPECT_EQ(p.ICON_IN_POPUP, "products/" + p.id + "_small.svg");
        // The pair of key and number picks the stored flag, so two products with the same pair
        // would share one unlock. The set would then hold fewer than nine entries.
        lockKeys.insert(p.KEY_GLOBAL_LOCK + "_" + std::to_string(p.KEY_GLOBAL_LOCK_NUMBER));
    }
    EXPECT_EQ(lockKeys.size(), products.size()) << "each product has a flag of its own";

    ASSERT_EQ(tables->flavours.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const FlavourEntry& f = tables->flavours[static_cast<std::size_t>(k)];
        // The position of a flavour must match its milk type, because tType and kMilkTypeNames use
        // the same index.
        EXPECT_EQ(f.id, kMilkTypeNames[k]);
        EXPECT_EQ(f.tType, k);
        EXPECT_EQ(f.bucketSprite, "bucket/milk_" + f.id + ".svg");
        EXPECT_EQ(f.splashList.size(), 3u);
        EXPECT_EQ(f.isStartLock, f.id != "standart");
        EXPECT_EQ(f.LockKey, "flavour_" + f.id);
        EXPECT_EQ(tables->flavour(f.id), &f);
    }
    EXPECT_TRUE(tables->flavour("mandms")->needScale);
    EXPECT_EQ(tables->flavour("lemon"), nullptr);
    // Each milk pours in its bucket picture's colour: plain near white, juice orange.
    EXPECT_EQ(tables->flavour("standart")->stream, (Color{0.97f, 0.95f, 0.91f, 1}));
    EXPECT_EQ(tables->flavour("juice")->stream, (Color{1, 0.65f, 0.23f, 1}));

    EXPECT_EQ(tables->sounds.fruitSNDList, (std::vector<std::string>{"malin_1", "malin_2"}));
    EXPECT_EQ(tables->sounds.candlSNDList, (std::vector<std::string>{"mandms_1", "mandms_2"}));
    EXPECT_EQ(tables->sounds.bucketSNDList,
              (std::vector<std::string>{"splash_1", "splash_2", "splash_3"}));
    // 10 fixed, 6 start tracks, 18 strokes, 4 flavour strokes, 3 splashes.
    EXPECT_EQ(tables->allSoundNames().size(), 41u);
}

// A small but complete set of tables in a temporary folder, with stand-in pictures and sounds,
// that each broken case damages in one place.
class ContentFixture : public ::testing::Test {
  protected:
    // Runs before each test, and again before each case of the fault test, where it puts back what
    // the last case changed. It adds and overwrites files but removes none, so an extra file left
    // by a case would stay.
    void SetUp() override {
        fs::create_directories(content());
        write(content() / "animals.xml", kAnimals);
        write(content() / "products.xml", kProducts);
        write(content() / "flavours.xml", kFlavours);
        write(content() / "sounds.xml", kSounds);
        write(content() / "machine.xml", kMachine);
        // The load succeeds with these bare files, so it asks for the pictures to exist, not to be
        // drawable. bucket/bucket.svg is named in none of the tables: the loader looks for it by
        // itself.
        for (const char* picture :
             {"a/bg.svg", "a/share.svg", "a/icon.svg", "a/body.svg", "a/udder.svg", "a/teat.svg",
              "a/glow.svg", "p/milk_big.svg", "p/milk_small.svg", "p/kefir_big.svg",
              "p/kefir_small.svg", "f/bucket.svg", "f/splash.svg", "f/button.svg",
              "bucket/bucket.svg", "m/cups.svg", "m/tank.svg"})
            write(art() / picture, "<svg/>");
        // All 17 sounds that kSounds names: ten fixed ones, two start tracks, four strokes and one
        // splash. The same names come again in the test of made sounds, and both lists must follow
        // a change in kSounds.
        for (const char* sound :
             {"click", "popOn", "popOff", "share", "result", "level", "idle", "m_idle", "m1", "m2",
              "cow_start", "goat_start", "moo", "baa", "berry", "candy", "plop"})
            write(sounds() / (std::string(sound) + ".wav"), "RIFF");
    }

    fs::path content() const { return temp_.path() / "content"; }
    fs::path art() const { return temp_.path() / "art"; }
    fs::path sounds() const { return temp_.path() / "sounds"; }

    // Files anywhere in the fixture's folder, through the helper that fails on a failed write.
    void write(const fs::path& file, const std::string& text) const {
        // The helper takes a path relative to the temporary folder, so the folder's own part is
        // taken off again, which leaves content/animals.xml for the first table.
        temp_.write(file.lexically_relative(temp_.path()), text);
    }
    // Binary mode keeps each byte as written. A file that cannot be opened reads as an empty text,
    // and the search for a case's text then fails.
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Leaves out the clip cache, so sounds are looked for as files. The log ends with the call,
    // but its lines stay in the caller's capture.
    std::optional<ContentTables> load(LogCapture& capture) {
        Log log(capture.sink());
        return loadContentTables(content(), art(), sounds(), log);
    }

    // The goat comes first in the text but has number 2, so the load has to sort. Being first also
    // makes it the entry that a fault hits when both animals hold the same text, since only the
    // first match is replaced. Some expected errors quote the line of the goat or of its teat,
    // counted from the root element, and a line added above would shift them.
    static constexpr const char* kAnimals = R"(<animals>
  <animal number="2" id="goat" lock_key="animal_goat" start_locked="true"
          background="a/bg.svg" share_picture="a/share.svg" icon="a/icon.svg">
    <layer picture="a/udder.svg" behind_bucket="false" x="1" y="2" w="3" h="4">
      <teat picture="a/teat.svg" marker="a/glow.svg" x="10.5" y="20" w="30" h="40"
            squirt_x="-5" squirt_y="1e2"/>
    </layer>
  </animal>
  <animal number="1" id="cow" lock_key="animal_cow" start_locked="false"
          background="a/bg.svg" share_picture="a/share.svg" icon="a/icon.svg">
    <layer picture="a/body.svg" behind_bucket="true" x="0" y="180" w="1080" h="1100"/>
    <layer picture="a/udder.svg" behind_bucket="false" x="240" y="820" w="600" h="380">
      <teat picture="a/teat.svg" marker="a/glow.svg" x="300" y="1080" w="90" h="190"
            squirt_x="345" squirt_y="1265"/>
      <teat picture="a/teat.svg" marker="a/glow.svg" x="400" y="1080" w="90" h="190"
            squirt_x="445" squirt_y="1265"/>
    </layer>
  </animal>
</animals>
)";
    static constexpr const char* kProducts = R"(<products>
  <product id="milk" name_key="milk" lock_key="milk" lock_number="1" start_locked="false"
           icon_game="p/milk_big.svg" icon_popup="p/milk_small.svg"/>
  <product id="kefir" name_key="kefir" lock_key="kefir" lock_number="9" start_locked="true"
           icon_game="p/kefir_big.svg" icon_popup="p/kefir_small.svg"/>
</products>
)";
    // Listed with juice first, the flavours must come out by milk type, with standart at index 0
    // and mandms at 2. Only mandms has two splashes and need_scale set, which tells it apart after
    // sorting.
    static constexpr const char* kFlavours = R"(<flavours>
  <flavour id="juice" bucket="f/bucket.svg" need_scale="false" lock_key="fj" start_locked="true" stream="1 0.65 0.23"
           button="f/button.svg"><splash picture="f/splash.svg"/></flavour>
  <flavour id="standart" bucket="f/bucket.svg" need_scale="false" lock_key="fs" stream="0.97 0.95 0.91"
           start_locked="false" button="f/button.svg"><splash picture="f/splash.svg"/></flavour>
  <flavour id="malin" bucket="f/bucket.svg" need_scale="false" lock_key="fm" start_locked="true" stream="0.94 0.56 0.68"
           button="f/button.svg"><splash picture="f/splash.svg"/></flavour>
  <flavour id="mandms" bucket="f/bucket.svg" need_scale="true" lock_key="fc" start_locked="true" stream="0.95 0.89 0.82"
           button="f/button.svg"><splash picture="f/splash.svg"/><splash picture="f/splash.svg"/>
  </flavour>
</flavours>
)";
    // moo belongs to both cow and goat, which is allowed; the same sound twice within one animal
    // is a fault. Only malin and mandms have a flavour entry here, as the loader refuses one for
    // juice.
    static constexpr const char* kSounds = R"(<sounds>
  <fixed>
    <sound name="click"/><sound name="popOn"/><sound name="popOff"/><sound name="share"/>
    <sound name="result"/><sound name="level"/><sound name="idle"/><sound name="m_idle"/>
    <sound name="m1"/><sound name="m2"/>
  </fixed>
  <animal id="cow" start_track="cow_start"><stroke sound="moo"/></animal>
  <animal id="goat" start_track="goat_start"><stroke sound="baa"/><stroke sound="moo"/></animal>
  <flavour id="malin"><stroke sound="berry"/></flavour>
  <flavour id="mandms"><stroke sound="candy"/></flavour>
  <bucket><splash sound="plop"/></bucket>
</sounds>
)";

    // The tank has no mirrored attribute and the cups have it, so both the default and a set value
    // are read.
    static constexpr const char* kMachine = R"(<machine>
  <part picture="m/tank.svg" shakes="false" x="800" y="1400" w="240" h="320"/>
  <part picture="m/cups.svg" shakes="true" mirrored="true" x="1" y="2" w="3" h="4"/>
</machine>
)";

    test::TempFolder temp_{"content"};
};

TEST_F(ContentFixture, ReadsEveryFieldAndOrdersTheTables) {
    LogCapture capture;
    std::optional<ContentTables> tables = load(capture);
    // The first line is read only when the assertion fails, so the empty capture of a good load is
    // not indexed.
    ASSERT_TRUE(tables.has_value()) << capture.lines[0].text;

    ASSERT_EQ(tables->animals.size(), 2u);
    const AnimalEntry& cow = tables->animals[0];
    EXPECT_EQ(cow.id, "cow");
    EXPECT_EQ(cow.lockKey, "animal_cow");
    EXPECT_FALSE(cow.isLock);
    EXPECT_EQ(cow.bg, "a/bg.svg");
    EXPECT_EQ(cow.shareAnimalImage, "a/share.svg");
    EXPECT_EQ(cow.icon, "a/icon.svg");
    ASSERT_EQ(cow.layers.size(), 2u);
    // peredBucket takes over the value of behind_bucket, so the body layer has true and the udder
    // layer false.
    EXPECT_TRUE(cow.layers[0].peredBucket);
    EXPECT_FALSE(cow.layers[1].peredBucket);
    EXPECT_EQ(cow.layers[1].teats.size(), 2u);
    EXPECT_EQ(cow.startTrack, "cow_start");
    EXPECT_EQ(cow.DilinkList, std::vector<std::string>{"moo"});

    const AnimalEntry& goat = tables->animals[1];
    EXPECT_EQ(goat.number, 2);
    EXPECT_TRUE(goat.isLock);
    const AnimalLayerEntry& layer = goat.layers[0];
    EXPECT_EQ((std::vector<float>{layer.x, layer.y, layer.w, layer.h}),
              (std::vector<float>{1, 2, 3, 4}));
    const TeatEntry& teat = layer.teats[0];
    EXPECT_EQ(teat.picture, "a/teat.svg");
    EXPECT_EQ(teat.marker, "a/glow.svg");
    // 1e2 is read as 100, and the negative squirt_x is kept: sizes must be above 0, positions need
    // not be. These values are exact as floats, so they can be compared directly.
    EXPECT_EQ((std::vector<float>{teat.x, teat.y, teat.w, teat.h, teat.squirtX, teat.squirtY}),
              (std::vector<float>{10.5f, 20, 30, 40, -5, 100}));
    EXPECT_EQ(goat.DilinkList, (std::vector<std::string>{"baa", "moo"}));

    ASSERT_EQ(tables->products.size(), 2u);
    const calls& kefir = tables->products[1];
    EXPECT_EQ(kefir.id, "kefir");
    EXPECT_EQ(kefir.KEY_GLOBAL_LOCK, "kefir");
    EXPECT_EQ(kefir.KEY_GLOBAL_LOCK_NUMBER, 9);
    EXPECT_TRUE(kefir.IF_Start_Lock);
    EXPECT_FALSE(tables->products[0].IF_Start_Lock);

    ASSERT_EQ(tables->flavours.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(tables->flavours[k].tType, k);
    EXPECT_EQ(tables->flavours[0].id, "standart");
    EXPECT_EQ(tables->flavours[0].LockKey, "fs");
    EXPECT_EQ(tables->flavours[2].splashList.size(), 2u);
    EXPECT_TRUE(tables->flavours[2].needScale);
    EXPECT_EQ(tables->flavours[0].buttonPicture, "f/button.svg");

    EXPECT_EQ(tables->sounds.fixed.size(), 10u);
    EXPECT_EQ(tables->sounds.fruitSNDList, std::vector<std::string>{"berry"});
    EXPECT_EQ(tables->sounds.candlSNDList, std::vector<std::string>{"candy"});
    EXPECT_EQ(tables->sounds.bucketSNDList, std::vector<std::string>{"plop"});

    ASSERT_EQ(tables->machineParts.size(), 2u);
    const MachinePartEntry& cups = tables->machineParts[1];
    EXPECT_EQ(cups.picture, "m/cups.svg");
    EXPECT_TRUE(cups.isAnimation);
    EXPECT_TRUE(cups.mirrored);
    EXPECT_EQ((std::vector<float>{cups.x, cups.y, cups.w, cups.h}),
              (std::vector<float>{1, 2, 3, 4}));
    EXPECT_FALSE(tables->machineParts[0].isAnimation);
    EXPECT_FALSE(tables->machineParts[0].mirrored) << "mirrored is optional, off by default";

    // Without a separate back the whole bucket is drawn behind the milk.
    EXPECT_EQ(tables->bucket.back, "bucket/bucket.svg");
    EXPECT_EQ(tables->bucket.front, "");
}

TEST_F(ContentFixture, ABucketWithABackIsDrawnAroundTheMilk) {
    // No table names the back picture: its presence in the art folder is enough for the loader to
    // use it as back and move the plain picture to front.
    write(art() / "bucket/bucket_back.svg", "<svg/>");
    LogCapture capture;
    std::optional<ContentTables> tables = load(capture);
    ASSERT_TRUE(tables.has_value()) << capture.lines[0].text;
    EXPECT_EQ(tables->bucket.back, "bucket/bucket_back.svg");
    EXPECT_EQ(tables->bucket.front, "bucket/bucket.svg");
}

// One fault: a single edit or deletion, and the one line it must produce. A deletion uses file and
// error alone and leaves find and replace empty.
struct Damage {
    const char* file;     // under content/, or "-art/..." / "-sounds/..." to delete that file
    // Only the first match changes, so the text must first occur in the entry that the error
    // names. behind_bucket="false" stands in both animals, for example, and is changed for the
    // goat.
    std::string find;     // replaced in the file (the whole file when empty)
    std::string replace;  // its replacement
    std::string error;    // the expected line after "<content>/"
};

// When a fault touches several entries, only the first one met is reported. With a/share.svg gone
// both animals lack it, but the one line names the goat. With the goat's number changed from 2 to
// 1, the goat is read first and the clash is reported for the cow.
TEST_F(ContentFixture, EachFaultGivesOneLineNamingFileAndEntry) {
    // The long picture name is m/ and 70 letters, 72 characters; the report keeps 60, so 58
    // letters remain after m/, and then three dots. The escape \x1b is split from the digit 3 into
    // its own literal, since a hex escape would take the 3 as a further digit. The bound holds on
    // both sides of zero: -1e30 fails like 99999999999.
    const std::vector<Damage> cases = {
        {"animals.xml", "</animals>", "",
         "animals.xml: line 1, column 1: element <animals> is never closed"},
        {"products.xml", "", "<goods/>",
         "products.xml: the root element is <goods>, expected <products>"},
        {"animals.xml", "number=\"2\" ", "",
         "animals.xml: animal 'goat': missing attribute 'number'"},
        {"animals.xml", "number=\"2\"", "number=\"two\"",
         "animals.xml: animal 'goat': attribute 'number' is 'two', not a whole number"},
        {"animals.xml", "number=\"2\"", "number=\"1\"",
         "animals.xml: animal 'cow': number 1 is already used by animal 'goat'"},
        {"animals.xml", "number=\"2\"", "number=\"3\"",
         "animals.xml: animal 'goat': number 3 leaves a gap, no animal has number 2"},
        {"animals.xml", "id=\"goat\"", "id=\"cow\"",
         "animals.xml: animal 'cow': id 'cow' is already used by the animal at line 2"},
        {"animals.xml", "lock_key=\"animal_goat\"", "lock_key=\"animal_cow\"",
         "animals.xml: animal 'cow': lock key 'animal_cow' is already used by the animal at "
         "line 2"},
        {"animals.xml", "start_locked=\"true\"", "start_locked=\"yes\"",
         "animals.xml: animal 'goat': attribute 'start_locked' is 'yes', not true or false"},
        {"animals.xml", "x=\"1\"", "x=\"1px\"",
         "animals.xml: animal 'goat', layer 1: attribute 'x' is '1px', not a number"},
        {"animals.xml", "h=\"4\"", "h=\"0\"",
         "animals.xml: animal 'goat', layer 1: attribute 'h' must be above 0"},
        // Sizes and positions past the bound would overflow the renderer's pixel sizes.
        {"animals.xml", "h=\"4\"", "h=\"99999999999\"",
         "animals.xml: animal 'goat', layer 1: attribute 'h' is '99999999999', past the bound of "
         "100000 reference pixels"},
        {"animals.xml", "squirt_y=\"1e2\"", "squirt_y=\"-1e30\"",
         "animals.xml: animal 'goat', layer 1, teat 1: attribute 'squirt_y' is '-1e30', past the "
         "bound of 100000 reference pixels"},
        {"machine.xml", "w=\"240\"", "w=\"100000.5\"",
         "machine.xml: part 1: attribute 'w' is '100000.5', past the bound of 100000 reference "
         "pixels"},
        {"animals.xml", "squirt_y=\"1e2\"", "squirt_y=\"\"",
         "animals.xml: animal 'goat', layer 1, teat 1: attribute 'squirt_y' is empty"},
        {"animals.xml", "behind_bucket=\"false\" x=\"1\"", "behind_buckett=\"false\" x=\"1\"",
         "animals.xml: animal 'goat', layer 1: unknown attribute 'behind_buckett'"},
        {"animals.xml", "<teat picture=\"a/teat.svg\" marker=\"a/glow.svg\" x=\"10.5\"",
         "<tit picture=\"a/teat.svg\" marker=\"a/glow.svg\" x=\"10.5\"",
         "animals.xml: animal 'goat', layer 1: unexpected element <tit> at line 5"},
        {"animals.xml", "marker=\"a/glow.svg\" x=\"10.5\"", "marker=\"../glow.svg\" x=\"10.5\"",
         "animals.xml: animal 'goat', layer 1, teat 1: picture ../glow.svg must be a path inside "
         "the art folder"},
        {"-art/a/share.svg", "", "", "animals.xml: animal 'goat': picture a/share.svg not found"},
        {"-art/a/glow.svg", "", "",
         "animals.xml: animal 'goat', layer 1, teat 1: picture a/glow.svg not found"},
        {"products.xml", "lock_number=\"9\"", "lock_number=\"99999999999\"",
         "products.xml: product 'kefir': attribute 'lock_number' is '99999999999', out of range"},
        {"products.xml", "name_key=\"kefir\"", "name_key=\"kvass\"",
         "products.xml: product 'kefir': name key 'kvass' is not a product name of the game"},
        {"products.xml", "id=\"kefir\"", "id=\"milk\"",
         "products.xml: product 'milk': id 'milk' is already used by the product at line 2"},
        {"-art/p/kefir_small.svg", "", "",
         "products.xml: product 'kefir': picture p/kefir_small.svg not found"},
        {"flavours.xml", "id=\"juice\"", "id=\"lemon\"",
         "flavours.xml: flavour 'lemon': not a milk type (standart, malin, mandms or juice)"},
        {"flavours.xml", "id=\"juice\"", "id=\"malin\"",
         "flavours.xml: flavour 'malin': listed twice"},
        {"flavours.xml", "id=\"juice\"", "id=\"\"",
         "flavours.xml: flavour at line 2: attribute 'id' is empty"},
        {"flavours.xml", "need_scale=\"true\"", "need_scale=\"1\"",
         "flavours.xml: flavour 'mandms': attribute 'need_scale' is '1', not true or false"},
        {"flavours.xml", "button=\"f/button.svg\"><splash picture=\"f/splash.svg\"/></flavour>",
         "button=\"f/button.svg\"></flavour>", "flavours.xml: flavour 'juice': no splash pictures"},
        {"-art/f/splash.svg", "", "",
         "flavours.xml: flavour 'juice': picture f/splash.svg not found"},
        {"flavours.xml", " stream=\"1 0.65 0.23\"", "",
         "flavours.xml: flavour 'juice': missing attribute 'stream'"},
        {"flavours.xml", "stream=\"1 0.65 0.23\"", "stream=\"255 165 59\"",
         "flavours.xml: flavour 'juice': attribute 'stream' is '255 165 59', not three channels "
         "from 0 to 1 (\"0.97 0.95 0.91\")"},
        {"flavours.xml", "stream=\"1 0.65 0.23\"", "stream=\"1 0.65\"",
         "flavours.xml: flavour 'juice': attribute 'stream' is '1 0.65', not three channels "
         "from 0 to 1 (\"0.97 0.95 0.91\")"},
        {"flavours.xml", "stream=\"1 0.65 0.23\"", "stream=\"1 0.65 0.23 1\"",
         "flavours.xml: flavour 'juice': attribute 'stream' is '1 0.65 0.23 1', not three "
         "channels from 0 to 1 (\"0.97 0.95 0.91\")"},
        {"sounds.xml", "<sound name=\"m1\"/>", "", "sounds.xml: <fixed>: sound m1 is missing"},
        {"sounds.xml",
         "<animal id=\"cow\" start_track=\"cow_start\"><stroke sound=\"moo\"/></animal>", "",
         "sounds.xml: animal 'cow': no sounds listed"},
        {"sounds.xml", "id=\"cow\"", "id=\"yak\"",
         "sounds.xml: animal 'yak': no such animal in animals.xml"},
        {"sounds.xml", "<stroke sound=\"baa\"/>", "<stroke sound=\"moo\"/>",
         "sounds.xml: animal 'goat': sound moo is listed twice"},
        {"sounds.xml", "<flavour id=\"mandms\">", "<flavour id=\"juice\">",
         "sounds.xml: flavour 'juice': only malin and mandms have stroke sounds of their own"},
        {"sounds.xml", "<bucket><splash sound=\"plop\"/></bucket>", "<bucket/>",
         "sounds.xml: <bucket>: no sounds listed"},
        {"sounds.xml", "\"berry\"", "\"../berry\"",
         "sounds.xml: flavour 'malin': sound name '../berry' may hold only letters, digits, '_' "
         "and '-'"},
        {"machine.xml", "", "<machine/>", "machine.xml: <machine>: no parts"},
        {"machine.xml", "shakes=\"true\"", "shakes=\"often\"",
         "machine.xml: part 2: attribute 'shakes' is 'often', not true or false"},
        {"machine.xml", "w=\"240\"", "w=\"-1\"",
         "machine.xml: part 1: attribute 'w' must be above 0"},
        {"machine.xml", "<part picture=\"m/tank.svg\"", "<pipe picture=\"m/tank.svg\"",
         "machine.xml: <machine>: unexpected element <pipe> at line 2"},
        {"-art/m/cups.svg", "", "", "machine.xml: part 2: picture m/cups.svg not found"},
        // Values are echoed escaped and cut, so that the report stays one short line.
        {"animals.xml", "number=\"2\"",
         "number=\"2\n\x1b"
         "3\"",
         "animals.xml: animal 'goat': attribute 'number' is '2\\n\\x1b3', not a whole number"},
        {"machine.xml", "picture=\"m/tank.svg\"", "picture=\"m/" + std::string(70, 't') + "\"",
         "machine.xml: part 1: picture m/" + std::string(58, 't') + "... not found"},
    };
    for (const Damage& c : cases) {
        SetUp();  // every file of the fixture written afresh
        std::string file = c.file;
        if (file.starts_with("-")) {
            // The leading dash is cut off and the rest taken from the temporary folder. remove
            // gives false when there was nothing to delete, so a mistyped path fails here and not
            // as a wrong error line.
            ASSERT_TRUE(fs::remove(temp_.path() / file.substr(1))) << file;
        } else {
            std::string text = read(content() / file);
            if (c.find.empty()) {
                text = c.replace;
            } else {
                std::size_t at = text.find(c.find);
                // A replace at npos would throw, so a text that has left the fixture is reported
                // here with its words. An assertion that fails ends the whole test, and later
                // cases are not run.
                ASSERT_NE(at, std::string::npos) << c.find;
                text.replace(at, c.find.size(), c.replace);
            }
            write(content() / file, text);
        }
        LogCapture capture;
        EXPECT_FALSE(load(capture).has_value()) << c.error;
        // Stops before lines[0] is read if nothing was logged, and fails also when one fault gives
        // two lines.
        ASSERT_EQ(capture.lines.size(), 1u) << c.error;
        EXPECT_EQ(capture.lines[0].level, LogLevel::Error);
        // Joining with content() adds the folder and a slash and leaves the rest of the text as it
        // is, so a slash or ../ inside the message is not changed.
        EXPECT_EQ(capture.lines[0].text, (content() / c.error).string());
    }
}

// A build that makes its sounds has no files to look for: the names the clips make count.
TEST_F(ContentFixture, MadeSoundsAreCheckedByNameNotByFile) {
    // With the folder itself gone, a load that passes cannot have relied on sound files.
    fs::remove_all(sounds());
    std::vector<std::string> made{"click", "popOn",  "popOff", "share", "result",    "level",
                                  "idle",  "m_idle", "m1",     "m2",    "cow_start", "goat_start",
                                  "moo",   "baa",    "berry",  "candy", "plop"};
    LogCapture capture;
    Log log(capture.sink());
    // Makes no clip for any name. The load below still passes without a logged line, so the list
    // of names alone decides.
    auto none = [](std::string_view, Log&) { return std::optional<AudioClip>(); };
    ClipCache all(log, made, none);
    EXPECT_TRUE(loadContentTables(content(), art(), sounds(), log, &all).has_value());
    EXPECT_TRUE(capture.lines.empty());

    // candy is used by mandms alone, so the error has one possible owner. The capture is shared
    // with the first load, which logged nothing, so one line is the right count.
    made.erase(std::find(made.begin(), made.end(), "candy"));
    ClipCache fewer(log, made, none);
    EXPECT_FALSE(loadContentTables(content(), art(), sounds(), log, &fewer).has_value());
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].text,
              (content() / "sounds.xml").string() +
                  ": flavour 'mandms': sound 'candy' is not one the game makes");
}

TEST_F(ContentFixture, MissingFilesAndSoundsAreNamed) {
    // No cache is passed to this load, so the message names the file and the folder searched,
    // unlike the message for made sounds.
    fs::remove(sounds() / "candy.wav");
    LogCapture capture;
    EXPECT_FALSE(load(capture).has_value());
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].text, (content() / "sounds.xml").string() +
                                         ": flavour 'mandms': sound file candy.wav not found in " +
                                         sounds().string());

    // candy.wav is still missing too, yet the line is about flavours.xml: the flavours are read
    // before the sounds are checked, and the load ends there.
    fs::remove(content() / "flavours.xml");
    LogCapture second;
    EXPECT_FALSE(load(second).has_value());
    ASSERT_EQ(second.lines.size(), 1u);
    EXPECT_EQ(second.lines[0].text, (content() / "flavours.xml").string() + ": cannot be opened");
}

}  // namespace
}  // namespace bw
