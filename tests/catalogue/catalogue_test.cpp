/*
 * Checks how product locks are kept in the Prefs store and that only the first Animals table
 * stays. A calls record holds a key, a number and a start lock, but no lock state of its own:
 * reading and writing go to the store under a text key built from the first two, and the start
 * lock answers when nothing readable is stored there. Texts pass through parseStoredBool, and
 * damaged ones are logged and left in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "catalogue/animals.h"
#include "support/game_fixture.h"
#include "support/temp_folder.h"

namespace bw::test {
namespace {

calls product(std::string key, int number, bool startLock) {
    calls c;
    c.KEY_GLOBAL_LOCK = std::move(key);
    c.KEY_GLOBAL_LOCK_NUMBER = number;
    c.IF_Start_Lock = startLock;
    return c;
}

// --- stored locks -----------------------------------------------------------------------------

TEST(ProductLock, KeyIsBuiltFromBothParts) {
    EXPECT_EQ(product("cheese", 2, true).GLOBAL_LOCK_KEY_FORMATED(), "this_call_lock_key_cheese_2");
    EXPECT_EQ(product("m_shake", -7, true).GLOBAL_LOCK_KEY_FORMATED(),
              "this_call_lock_key_m_shake_-7");
}

TEST(ProductLock, FreshInstallReadsStartLockWithoutWritingAndUnlockStoresFalse) {
    GameFixture f;
    const calls locked = product("cheese", 1, true);
    const calls open = product("butter", 1, false);
    EXPECT_TRUE(locked.LOCK_STATUS_GLOBAL(f.engine));
    EXPECT_FALSE(open.LOCK_STATUS_GLOBAL(f.engine));
    // Reading must not write: a key stored here would fix the present start lock, and a later
    // change of it in the tables would no longer have an effect.
    EXPECT_FALSE(f.prefs.hasKey(locked.GLOBAL_LOCK_KEY_FORMATED()));
    EXPECT_FALSE(f.prefs.hasKey(open.GLOBAL_LOCK_KEY_FORMATED()));

    locked.setLOCK_STATUS_GLOBAL(f.engine, false);
    EXPECT_EQ(f.prefs.getString("this_call_lock_key_cheese_1"), "False");
    EXPECT_FALSE(locked.LOCK_STATUS_GLOBAL(f.engine));
}

TEST(ProductLock, SameKeySharesOneFlagAndOtherNumbersStaySeparate) {
    GameFixture f;
    const calls a = product("cheese", 1, true);
    // A separate record with the same key and number sees the unlock, since both read the flag of
    // cheese_1; number 2 reads cheese_2 and stays locked.
    const calls twin = product("cheese", 1, true);
    const calls other = product("cheese", 2, true);
    a.setLOCK_STATUS_GLOBAL(f.engine, false);
    EXPECT_FALSE(twin.LOCK_STATUS_GLOBAL(f.engine));
    EXPECT_TRUE(other.LOCK_STATUS_GLOBAL(f.engine));
}

TEST(ProductLock, UnlockSurvivesReopeningTheStore) {
    const test::TempFolder temp("catalogue_lock");
    const std::filesystem::path& dir = temp.path();
    const calls cheese = product("cheese", 1, true);
    {
        GameFixture f;
        // The store on disk takes the place of the fixture's own and ends with this block, so the
        // second opening has to find the unlock in the folder, which temp keeps until the test is
        // over.
        Prefs disk = Prefs::open(dir, f.log);
        f.engine.services().provide<Prefs>(disk);
        cheese.setLOCK_STATUS_GLOBAL(f.engine, false);
    }
    GameFixture f;
    Prefs disk = Prefs::open(dir, f.log);
    f.engine.services().provide<Prefs>(disk);
    EXPECT_FALSE(cheese.LOCK_STATUS_GLOBAL(f.engine));
}

TEST(StoredBool, ParsesTrueAndFalseInAnyCaseWithBlanks) {
    struct Case {
        const char* text;
        std::optional<bool> value;
    };
    const Case cases[] = {
        {"True", true},   {"False", false}, {"TRUE", true},     {"  false\t", false},
        {"tRuE\n", true}, {"", {}},         {"yes", {}},        {"1", {}},
        {"Fals", {}},     {"True!", {}},    {"True False", {}},
    };
    // An empty optional stands for text that is neither word. Blanks around a word are dropped,
    // but a missing letter, an added sign or a second word makes it unreadable.
    for (const Case& c : cases)
        EXPECT_EQ(parseStoredBool(c.text), c.value) << '"' << c.text << '"';
}

TEST(StoredBool, DamagedTextIsLoggedOnceWithItsKeyAndReadsAsStartLock) {
    GameFixture f;
    f.prefs.setString("this_call_lock_key_cheese_1", "maybe");
    EXPECT_TRUE(product("cheese", 1, true).LOCK_STATUS_GLOBAL(f.engine));
    // The same damaged text gives true and false here, because each read falls back to its own
    // start lock.
    EXPECT_FALSE(product("cheese", 1, false).LOCK_STATUS_GLOBAL(f.engine));
    EXPECT_TRUE(product("cheese", 1, true).LOCK_STATUS_GLOBAL(f.engine));
    EXPECT_EQ(f.capture.count(LogLevel::Error), 1) << "once per key, however often it is read";
    EXPECT_TRUE(f.capture.contains("this_call_lock_key_cheese_1"));
    EXPECT_TRUE(f.capture.contains("\"maybe\""));
    EXPECT_EQ(f.prefs.getString("this_call_lock_key_cheese_1"), "maybe");  // nothing overwritten
    f.prefs.setString("machine", "nope");
    EXPECT_TRUE(readStoredLock(f.engine, "machine", true));
    EXPECT_EQ(f.capture.count(LogLevel::Error), 2) << "another key has its own line";
}

// A stored text is outside input: one log line however it is made, and a short one.
TEST(StoredBool, DamagedTextIsEchoedEscapedAndCut) {
    // The length 15 takes in the 14 characters written and the closing zero byte, so the text is
    // not cut at its inner zero.
    const std::string cases[] = {
        "True\n[error] forged line",
        std::string("Tr\0ue and more", 15),
        std::string(50'000'000, 'x'),
    };
    for (const std::string& value : cases) {
        // A new fixture for each text, because a damaged key is logged once and all three use the
        // key machine.
        GameFixture f;
        f.prefs.setString("machine", value);
        EXPECT_TRUE(readStoredLock(f.engine, "machine", true));
        ASSERT_EQ(f.capture.lines.size(), 1u);
        const std::string& line = f.capture.lines[0].text;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(line.find('\0'), std::string::npos);
        EXPECT_LT(line.size(), 300u);
        EXPECT_NE(line.find("it reads as its start lock"), std::string::npos) << line;
    }
}

TEST(StoredBool, NoStoreReadsStartLockAndWritesNothing) {
    GameFixture f;
    f.engine.services().remove<Prefs>();
    // Without a store the write is dropped, and the read gives the start lock of true, not the
    // false just written.
    writeStoredLock(f.engine, "machine", false);
    EXPECT_TRUE(readStoredLock(f.engine, "machine", true));
}

TEST(AnimalsTable, SecondTableDestroysItselfAndTheFirstSurvivesLoads) {
    GameFixture f;
    Animals& first = f.engine.createObject("first").addComponent<Animals>();
    GameObject& secondObject = f.engine.createObject("second");
    secondObject.addComponent<Animals>();
    EXPECT_EQ(Animals::Instance(f.engine), &first);
    EXPECT_TRUE(first.gameObject().survivesSceneLoad());
    // The second object goes when the frame runs; Instance names the first both before and after.
    f.frame();
    EXPECT_EQ(f.engine.find("second", true), nullptr);
    EXPECT_EQ(Animals::Instance(f.engine), &first);
}

}  // namespace
}  // namespace bw::test
