/*
 * Tests the settings store, which keeps integers, floats and texts by key, either in memory or in
 * an SQLite file. The first group runs the same value checks on both kinds. The rest deals with
 * the file: values are written through at once and survive a killed process, a damaged file is
 * moved aside and replaced by a fresh one, and a store that cannot write goes on in memory after
 * one log line. Some tests damage files by hand, put a counting layer under SQLite or run a child
 * process, because limits, signals and user changes must not touch the test runner.
 */
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>
#include "support/temp_folder.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// A fresh folder for each test.
struct PrefsFolder : test::TempFolder {
    PrefsFolder() : TempFolder("prefs") {}
};

// Reads without changing line ends. A missing file gives an empty string just as an empty file
// does, so a test that compares contents should first make sure there are some.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream is flushed and closed on return, so the store can
// open the file straight after.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Finds the stores that were moved aside, counting each one once: its -wal and -shm companions
// carry the same prefix and are left out. The order is whatever the file system gives, so callers
// that care have to sort.
std::vector<fs::path> damagedFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        bool companion = name.ends_with("-wal") || name.ends_with("-shm");
        if (name.starts_with("settings.db.damaged-") && !companion) found.push_back(entry.path());
    }
    return found;
}

// Changes a database behind the store's back and creates the file if there is none. sqlite3_exec
// runs several statements from one string. A failed ASSERT leaves only this function, not the test
// that called it.
void runSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// --- values ----------------------------------------------------------------------------------

class PrefsValues : public ::testing::TestWithParam<bool> {
  protected:
    // The parameter picks the kind of store: true opens a file in the test's folder, false keeps
    // everything in memory.
    Prefs make() { return GetParam() ? Prefs::open(folder.path(), log) : Prefs::inMemory(log); }
    PrefsFolder folder;
    LogCapture capture;
    // Declared after capture, whose sink it takes. The store is made inside each test, so it is
    // gone before the log and the folder are.
    Log log{capture.sink()};
};

TEST_P(PrefsValues, EachTypeRoundTripsExactly) {
    Prefs prefs = make();
    const std::int32_t ints[] = {0, 1, -1, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
    for (std::int32_t v : ints) {
        prefs.setInt("i", v);
        EXPECT_EQ(prefs.getInt("i", 42), v);
    }
    // Compared with ==, so no rounding is allowed on the way through the store. The list includes
    // infinity and the smallest float above zero, where a conversion through text or a narrower
    // range would show.
    const float floats[] = {0.0f,
                            0.1f,
                            -3.5e-8f,
                            1e30f,
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::denorm_min()};
    for (float v : floats) {
        prefs.setFloat("f", v);
        EXPECT_EQ(prefs.getFloat("f", 42.0f), v);
    }
    // The last text has the explicit length 10: three letters, a NUL and six letters. Reading it
    // back as a C string would return only "nul".
    const std::string texts[] = {
        "", "True", "False", "Молоко 🐄 牛奶", "two\nlines\ttab", std::string("nul\0inside", 10)};
    for (const std::string& v : texts) {
        prefs.setString("s", v);
        EXPECT_EQ(prefs.getString("s", "default"), v);
    }
    // Ordinary values must not cause any line in the log.
    EXPECT_EQ(capture.lines.size(), 0u);
}

TEST_P(PrefsValues, MissingKeysGiveDefaultsAndReadingCreatesNothing) {
    Prefs prefs = make();
    EXPECT_EQ(prefs.getInt("absent"), 0);
    EXPECT_EQ(prefs.getInt("absent", 7), 7);
    EXPECT_EQ(prefs.getFloat("absent"), 0.0f);
    EXPECT_EQ(prefs.getFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(prefs.getString("absent"), "");
    EXPECT_EQ(prefs.getString("absent", "True"), "True");
    // Asking for a value with a default must not store that default.
    EXPECT_FALSE(prefs.hasKey("absent"));
}

TEST_P(PrefsValues, ValueOfAnotherTypeReadsAsDefaultAndLastWriteDecidesTheType) {
    Prefs prefs = make();
    // A text that looks like a number is still a text. SQLite's own column readers would turn "5"
    // into 5, so the store has to look at the stored type before it reads.
    prefs.setString("k", "5");
    EXPECT_EQ(prefs.getInt("k", -1), -1);
    EXPECT_EQ(prefs.getFloat("k", -1.0f), -1.0f);
    prefs.setInt("k", 5);
    EXPECT_EQ(prefs.getString("k", "none"), "none");
    // Integers and floats are kept apart too: 5 stored as an integer does not read as 5.0.
    EXPECT_EQ(prefs.getFloat("k", -1.0f), -1.0f);
    EXPECT_EQ(prefs.getInt("k"), 5);
    prefs.setFloat("k", 5.0f);
    EXPECT_EQ(prefs.getInt("k", -1), -1);
    EXPECT_EQ(prefs.getFloat("k"), 5.0f);
}

// The typed query tells the kind a key holds even when its value is what a sentinel default
// would be, and stays quiet about keys that are missing or hold what the store never writes.
TEST_P(PrefsValues, TypedQueryTellsWhatAKeyHolds) {
    Prefs prefs = make();
    // The lowest integer, 0.0 and the empty text are values a caller might pick as a default for
    // "not there". getInt() and the like could not tell them from a missing key, but the typed
    // query can.
    prefs.setInt("int", std::numeric_limits<std::int32_t>::min());
    prefs.setFloat("float", 0.0f);
    prefs.setString("text", "");
    using Kind = Prefs::Kind;
    struct Case {
        const char* key;
        std::optional<Kind> kind;
    };
    for (const Case& c : {Case{"int", Kind::Int}, Case{"float", Kind::Float},
                          Case{"text", Kind::String}, Case{"absent", std::nullopt}})
        EXPECT_EQ(prefs.kind(c.key), c.kind) << c.key;
    EXPECT_EQ(prefs.intValue("int"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(prefs.floatValue("float"), 0.0f);
    EXPECT_EQ(prefs.stringValue("text"), "");
    EXPECT_EQ(prefs.intValue("float"), std::nullopt) << "another type";
    EXPECT_EQ(prefs.stringValue("int"), std::nullopt);
    EXPECT_EQ(prefs.floatValue("absent"), std::nullopt);
    prefs.setString("int", "now text");
    EXPECT_EQ(prefs.kind("int"), Kind::String) << "the last write decides";
    EXPECT_EQ(capture.lines.size(), 0u);
}

TEST(PrefsFile, TypedQueryIgnoresWhatTheStoreNeverWrites) {
    PrefsFolder folder;
    LogCapture capture;
    Log log{capture.sink()};
    {
        // The store is closed at the end of this block, so the SQL below changes a file nobody
        // else has open.
        Prefs prefs = Prefs::open(folder.path(), log);
        prefs.setInt("seed", 1);
    }
    const fs::path file = folder.path() / Prefs::kFileName;
    // 4294967296 is 2 to the power of 32, and its low 32 bits are all zero. Cutting it down to an
    // int would give 0, a believable value, so the store has to check the range. The second
    // statement adds a blob, a kind that none of the setters produces.
    runSql(file,
           "UPDATE prefs SET value = 4294967296 WHERE key = 'seed';"
           "INSERT INTO prefs (key, value) VALUES ('blob', x'00ff');");
    Prefs prefs = Prefs::open(folder.path(), log);
    // hasKey() asks only whether the row is there, so it says yes for a row whose value cannot be
    // used.
    EXPECT_TRUE(prefs.hasKey("seed"));
    EXPECT_EQ(prefs.kind("seed"), std::nullopt) << "beyond 32 bits";
    EXPECT_EQ(prefs.intValue("seed"), std::nullopt);
    // An unusable value gives the default, just as a missing key does.
    EXPECT_EQ(prefs.getInt("seed", 7), 7);
    EXPECT_TRUE(prefs.hasKey("blob"));
    EXPECT_EQ(prefs.kind("blob"), std::nullopt);
}

TEST_P(PrefsValues, HasAndDelete) {
    Prefs prefs = make();
    prefs.setInt("sound", 1);
    prefs.setString("machine", "False");
    EXPECT_TRUE(prefs.hasKey("sound"));
    prefs.deleteKey("sound");
    EXPECT_FALSE(prefs.hasKey("sound"));
    EXPECT_EQ(prefs.getInt("sound", 9), 9);
    EXPECT_TRUE(prefs.hasKey("machine"));
    // Deleting a key that does not exist is no error and logs nothing, as the count at the end
    // shows.
    prefs.deleteKey("never-there");
    prefs.deleteAll();
    EXPECT_FALSE(prefs.hasKey("machine"));
    prefs.setInt("sound", 0);  // still usable after clearing
    EXPECT_TRUE(prefs.hasKey("sound"));
    EXPECT_EQ(capture.lines.size(), 0u);
}

TEST_P(PrefsValues, KeysAndTextsAreStoredLiterally) {
    Prefs prefs = make();
    // Texts that would break a statement put together from strings, or match too much as a
    // pattern. The empty string is a proper key here, and the last one has the explicit length 3
    // to keep its inner NUL.
    const std::string odd[] = {"",
                               "it's",
                               "\"quoted\"",
                               "x'); DROP TABLE prefs; --",
                               "%_* LIKE ? ?1 :a @b $c",
                               "this_call_lock_key_cheese_2",
                               "ключ 键",
                               std::string("a\0b", 3)};
    // Each text serves once as a key and once as a value, shifted by three places. Key 0, the
    // empty one, gets the DROP TABLE text, and key 5 gets entry (5 + 3) % 8 = 0, the empty text.
    for (std::size_t i = 0; i < std::size(odd); ++i)
        prefs.setString(odd[i], odd[(i + 3) % 8]);
    for (std::size_t i = 0; i < std::size(odd); ++i) {
        SCOPED_TRACE(odd[i]);
        EXPECT_TRUE(prefs.hasKey(odd[i]));
        EXPECT_EQ(prefs.getString(odd[i]), odd[(i + 3) % 8]);
    }
    // "a\0b" is its own key, not "a".
    EXPECT_FALSE(prefs.hasKey("a"));
    // Only the row with exactly this key may go; the other keys have to remain, as the last check
    // shows.
    prefs.deleteKey("x'); DROP TABLE prefs; --");
    EXPECT_FALSE(prefs.hasKey("x'); DROP TABLE prefs; --"));
    EXPECT_TRUE(prefs.hasKey("it's"));
}

TEST_P(PrefsValues, NanIsRefusedAndTheOldValueKept) {
    Prefs prefs = make();
    prefs.setFloat("f", 1.5f);
    prefs.setFloat("f", std::nanf(""));
    // SQLite would turn a NaN into NULL, so the refusal has to come before the write, while the
    // earlier value is still in place.
    EXPECT_EQ(prefs.getFloat("f"), 1.5f);
    ASSERT_EQ(capture.count(LogLevel::Error), 1);
    // The error names the key, so the caller who computed the NaN can be found.
    EXPECT_TRUE(capture.contains("\"f\""));
}

// Runs each test of the fixture twice and names the runs Memory and File, so a failure shows which
// store is at fault.
INSTANTIATE_TEST_SUITE_P(Stores, PrefsValues, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

// --- the file --------------------------------------------------------------------------------

TEST(PrefsFile, ValuesSurviveReopeningAndAHealthyFileLogsNothing) {
    PrefsFolder folder;
    LogCapture capture;
    Log log(capture.sink());
    {
        // Neither folder exists yet: opening has to create both levels. The store is closed at the
        // end of the block, so the values below come from the file.
        Prefs prefs = Prefs::open(folder.path() / "nested" / "data", log);
        EXPECT_TRUE(prefs.isPersistent());
        EXPECT_EQ(prefs.filePath(), folder.path() / "nested" / "data" / "settings.db");
        prefs.setInt("PrivacyPolicyAccepted", 1);
        prefs.setFloat("volume", 0.75f);
        prefs.setString("machine", "False");
        prefs.setInt("deleted", 3);
        // A deletion has to reach the file as well, or the key would be back after reopening.
        prefs.deleteKey("deleted");
    }
    Prefs prefs = Prefs::open(folder.path() / "nested" / "data", log);
    EXPECT_EQ(prefs.getInt("PrivacyPolicyAccepted"), 1);
    EXPECT_EQ(prefs.getFloat("volume"), 0.75f);
    EXPECT_EQ(prefs.getString("machine"), "False");
    EXPECT_FALSE(prefs.hasKey("deleted"));
    EXPECT_TRUE(capture.lines.empty());
}

// The browser copies the file into its storage after each write; nothing else may call it.
TEST(PrefsFile, WrittenHandlerRunsAfterEachWriteToTheFileOnly) {
    PrefsFolder folder;
    LogCapture capture;
    Log log(capture.sink());
    Prefs prefs = Prefs::open(folder.path(), log);
    int written = 0;
    prefs.setWrittenHandler([&] { ++written; });
    prefs.getInt("absent");
    prefs.hasKey("absent");
    EXPECT_EQ(written, 0);
    // Three sets, one deleteKey and one deleteAll make the five calls expected below. The reads
    // before them must not count.
    prefs.setInt("a", 1);
    prefs.setFloat("b", 0.5f);
    prefs.setString("c", "x");
    prefs.deleteKey("a");
    prefs.deleteAll();
    EXPECT_EQ(written, 5);
    prefs.setFloat("nan", std::nanf(""));  // refused: nothing was written
    EXPECT_EQ(written, 5);

    // Nothing reaches a file from a store in memory, so there is nothing to copy and the handler
    // stays silent.
    Prefs memory = Prefs::inMemory(log);
    int memoryWritten = 0;
    memory.setWrittenHandler([&] { ++memoryWritten; });
    memory.setInt("a", 1);
    EXPECT_EQ(memoryWritten, 0);
}

TEST(PrefsFile, FileUsesWalJournal) {
    PrefsFolder folder;
    Log log([](LogLevel, std::string_view) {});
    Prefs prefs = Prefs::open(folder.path(), log);
    prefs.setInt("a", 1);
    // Checked while the store is still open, because SQLite removes the -wal file when the last
    // connection closes normally.
    EXPECT_TRUE(fs::exists(folder.path() / "settings.db-wal"));
}

TEST(PrefsFile, AWriteSurvivesTheProcessBeingKilledRightAfterIt) {
    PrefsFolder folder;
    // The child writes and then kills itself, so no destructor runs and SQLite gets no chance to
    // close the file. The parent then has to recover the values from what was left behind.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log log([](LogLevel, std::string_view) {});
        Prefs prefs = Prefs::open(folder.path(), log);
        prefs.setString("this_call_lock_key_cheese_2", "False");
        prefs.setInt("cow", 1);
        ::raise(SIGKILL);
        ::_exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Makes sure the child really died by the signal. An ordinary exit would have closed nothing
    // either, but would mean the kill did not happen as planned.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    LogCapture capture;
    Log log(capture.sink());
    // Opening replays the leftover -wal file. That is normal work for SQLite and must not be
    // logged as damage.
    Prefs prefs = Prefs::open(folder.path(), log);
    EXPECT_EQ(prefs.getString("this_call_lock_key_cheese_2", "True"), "False");
    EXPECT_EQ(prefs.getInt("cow"), 1);
    EXPECT_TRUE(capture.lines.empty());
}

// Stands in front of SQLite's default file system while it lives and counts the syncs asked of
// the files opened through it; every other call goes straight through.
class SyncCountingVfs {
  public:
    // Copies the default file system and replaces its name, file size and open function; the other
    // functions are kept and work on the copied fields. Registering it as the default is what
    // brings the store here, since the test never names a file system. It has to exist before the
    // store is opened and outlive it.
    SyncCountingVfs() {
        shim_.base = sqlite3_vfs_find(nullptr);
        shim_.vfs = *shim_.base;
        shim_.vfs.pNext = nullptr;
        shim_.vfs.zName = "bw-count-syncs";
        // SQLite allocates this many bytes for each open file. The front part is our File, and the
        // rest is the room the real file system asks for.
        shim_.vfs.szOsFile = static_cast<int>(sizeof(File)) + shim_.base->szOsFile;
        shim_.vfs.xOpen = &openFile;
        registered_ = sqlite3_vfs_register(&shim_.vfs, 1) == SQLITE_OK;
    }
    ~SyncCountingVfs() {
        // Once the shim is taken out, the file system that was the default before leads SQLite's
        // list again.
        if (registered_) sqlite3_vfs_unregister(&shim_.vfs);
    }
    // SQLite keeps a pointer to shim_ while it is registered, so the object must not be copied or
    // moved.
    SyncCountingVfs(const SyncCountingVfs&) = delete;
    SyncCountingVfs& operator=(const SyncCountingVfs&) = delete;

    bool registered() const { return registered_; }
    int syncs() const { return shim_.syncs; }
    void reset() { shim_.syncs = 0; }

  private:
    // What SQLite sees as the file system, with the real one and the counter behind it. The
    // counter is shared by the database and the -wal file, so a sync of either is counted.
    struct Shim {
        sqlite3_vfs vfs;  // first, so SQLite's pointer to it is a pointer to the shim
        sqlite3_vfs* base = nullptr;
        std::atomic<int> syncs{0};
    };
    // The front part of each open file. Where pointers take 8 bytes it is 16 bytes long, and the
    // real file system's own structure begins directly after it.
    struct File {
        sqlite3_file header;  // first, for the same reason
        Shim* shim;
        // this + 1 is the address just behind this structure, which szOsFile has reserved for the
        // real file.
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static File& of(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return of(f).real(); }

    // Opens the real file in the rear part of the memory and sends SQLite's later calls through
    // kMethods. Here vfs points to the shim's first member, so it can be cast back to the shim.
    static int openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                        int* outFlags) {
        Shim* shim = reinterpret_cast<Shim*>(vfs);
        File& f = of(file);
        f.shim = shim;
        const int rc = shim->base->xOpen(shim->base, name, f.real(), flags, outFlags);
        // SQLite closes a file whose method table is set, even if opening it failed. The table is
        // therefore set exactly when the real file has one; otherwise close would be passed on
        // through a null table.
        f.header.pMethods = f.real()->pMethods ? &kMethods : nullptr;
        return rc;
    }

    // The entries are matched by position, so their order is that of sqlite3_io_methods. Version 3
    // announces the shared-memory and fetch functions at the end; without the shared-memory ones
    // SQLite could not use its WAL mode in the usual way. The lambdas capture nothing, which lets
    // them become plain function pointers.
    static constexpr sqlite3_io_methods kMethods = {
        3,
        [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
        [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
            return real(f)->pMethods->xRead(real(f), b, n, at);
        },
        [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
            return real(f)->pMethods->xWrite(real(f), b, n, at);
        },
        [](sqlite3_file* f, sqlite3_int64 size) {
            return real(f)->pMethods->xTruncate(real(f), size);
        },
        [](sqlite3_file* f, int flags) {
            // Counted before the call is passed on, so a sync that fails counts as well.
            ++of(f).shim->syncs;
            return real(f)->pMethods->xSync(real(f), flags);
        },
        [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
        [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        },
        [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        },
        [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
        [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        },
        [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
        [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); },
        [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
            return real(f)->pMethods->xFetch(real(f), at, n, out);
        },
        [](sqlite3_file* f, sqlite3_int64 at, void* p) {
            return real(f)->pMethods->xUnfetch(real(f), at, p);
        },
    };

    Shim shim_;
    bool registered_ = false;
};

// A write that returns has reached the disk: each one syncs, not only the checkpoints.
TEST(PrefsFile, EveryWriteIsSyncedBeforeItReturns) {
    PrefsFolder folder;
    // Declared before the store, so it is registered when the store opens its file and still there
    // when the store closes it.
    SyncCountingVfs vfs;
    ASSERT_TRUE(vfs.registered());
    Log log([](LogLevel, std::string_view) {});
    Prefs prefs = Prefs::open(folder.path(), log);
    ASSERT_TRUE(prefs.isPersistent());
    // The order matters: the second setInt overwrites a row instead of adding one, deleteKey
    // removes a row that exists, and deleteAll still finds volume and machine. Each step therefore
    // has something to change, and so something to sync.
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"setInt", [&] { prefs.setInt("cow", 1); }},
        {"setFloat", [&] { prefs.setFloat("volume", 0.5f); }},
        {"setString", [&] { prefs.setString("machine", "False"); }},
        {"setInt again", [&] { prefs.setInt("cow", 2); }},
        {"deleteKey", [&] { prefs.deleteKey("cow"); }},
        {"deleteAll", [&] { prefs.deleteAll(); }},
    };
    for (const auto& [name, write] : writes) {
        // Forgets the syncs of opening the file and of the step before, so each write has to earn
        // its own.
        vfs.reset();
        write();
        // One sync is the least that is needed. How many SQLite makes beyond that is left open.
        EXPECT_GE(vfs.syncs(), 1) << name;
    }
}

// Runs body in a child process and returns its exit code (or -signal).
int inChild(const std::function<int()>& body) {
    pid_t child = ::fork();
    // _exit ends the child without running the exit handlers or flushing the output buffers it
    // inherited from the test runner. A failed EXPECT in the child would not reach the parent's
    // result, which is why body reports by number.
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    // A negative result cannot be mistaken for an exit code: a child killed by signal 9 gives -9.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(PrefsFile, FailedDiskWriteKeepsTheRunConsistentInMemory) {
    PrefsFolder folder;
    // The child may not grow any file past its limit, so the next WAL append fails.
    int code = inChild([&] {
        LogCapture capture;
        Log log(capture.sink());
        Prefs prefs = Prefs::open(folder.path(), log);
        // This write creates the -wal file whose size becomes the limit below. It is also the
        // value that has to be on disk at the end.
        prefs.setInt("cow", 1);
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit fails with an error the store can handle;
        // by default the signal would end the process.
        rlimit limit{};
        // The limit is exactly the present size of the -wal file, so the file cannot grow by a
        // single byte.
        limit.rlim_cur = limit.rlim_max = fs::file_size(folder.path() / "settings.db-wal");
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        prefs.setString("big", std::string(64 * 1024, 'x'));
        // Each check returns a number of its own, from 10 to 16, so the code seen by the parent
        // tells which one failed.
        if (capture.count(LogLevel::Error) != 1) return 11;
        if (!capture.contains((folder.path() / "settings.db").string())) return 12;
        if (prefs.isPersistent()) return 13;
        // The value whose write failed must be readable all the same, and so must the one stored
        // before it.
        if (prefs.getString("big").size() != 64 * 1024) return 14;
        if (prefs.getInt("cow") != 1) return 15;
        // By now the store works in memory. Later writes hold for the run and must not repeat the
        // error.
        prefs.setInt("goat", 1);
        if (prefs.getInt("goat") != 1 || capture.count(LogLevel::Error) != 1) return 16;
        return 0;
    });
    EXPECT_EQ(code, 0);
    // What was committed before the failure is still on disk.
    Log log([](LogLevel, std::string_view) {});
    // The limit was lowered in the child alone, so the parent can open the file normally.
    EXPECT_EQ(Prefs::open(folder.path(), log).getInt("cow"), 1);
}

// One way to spoil the settings file. The function gets the path of a file that does not exist yet
// and has to leave something there.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path& file)> damage;
};

// Builds a store with the right table by plain SQL, as the starting point for finer damage. The
// DELETE journal mode keeps everything in the one file, so the cases can cut or patch it without a
// -wal file beside it.
void writeRealStore(const fs::path& file) {
    std::string sql =
        "PRAGMA journal_mode=DELETE;"
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) "
        "STRICT, WITHOUT ROWID;";
    // 400 rows of a little over 100 bytes make more than 40,000 bytes, so the table spreads over
    // many pages and cutting the file in half loses real data.
    for (int i = 0; i < 400; ++i)
        sql += "INSERT INTO prefs VALUES('key" + std::to_string(i) + "', '" +
               std::string(100, 'v') + "');";
    runSql(file, sql);
}

const DamageCase kDamageCases[] = {
    {"garbage",
     [](const fs::path& file) {
         std::string bytes;
         // 200 times 22 characters give 4400 bytes, well past the 100 bytes of an SQLite header,
         // so the file is refused for its contents and not for being short.
         for (int i = 0; i < 200; ++i)
             bytes += "not a database at all ";
         writeBytes(file, bytes);
     }},
    {"truncated",
     [](const fs::path& file) {
         writeRealStore(file);
         // The header and the first pages stay intact, so the file still looks like a database at
         // first glance.
         fs::resize_file(file, fs::file_size(file) / 2);
     }},
    {"foreign table",
     [](const fs::path& file) { runSql(file, "CREATE TABLE scores(name TEXT, points INT);"); }},
    {"wrong layout",
     [](const fs::path& file) { runSql(file, "CREATE TABLE prefs(name TEXT, number INT);"); }},
    // The right table with more around it, which would lose or change writes: a trigger (its
    // name holds a line break, which the one error line must not), a view, an index.
    {"trigger",
     [](const fs::path& file) {
         writeRealStore(file);
         // Left in place, this trigger would empty the table whenever a stored value was updated.
         runSql(file,
                "CREATE TRIGGER \"forget\nthem\" AFTER UPDATE ON prefs BEGIN DELETE FROM prefs; "
                "END;");
     }},
    {"view",
     [](const fs::path& file) {
         writeRealStore(file);
         runSql(file, "CREATE VIEW everything AS SELECT * FROM prefs;");
     }},
    {"index",
     [](const fs::path& file) {
         writeRealStore(file);
         runSql(file, "CREATE INDEX by_value ON prefs(value);");
     }},
    // The same column names, kinds and key, but keys that differ in case would be one key.
    {"case-blind keys",
     [](const fs::path& file) {
         // Under NOCASE "cow" and "COW" are the same key, while the store keeps keys exactly as
         // written. Comparing column names and types alone would not reveal this.
         runSql(file,
                "CREATE TABLE prefs(key TEXT COLLATE NOCASE PRIMARY KEY NOT NULL, value ANY NOT "
                "NULL) STRICT, WITHOUT ROWID;");
     }},
    // A wrong free-list count in the header: the quick check's row spans two lines.
    {"free-list count",
     [](const fs::path& file) {
         writeRealStore(file);
         std::string bytes = readBytes(file);
         // Bytes 36 to 39 of the header hold the number of free pages, highest byte first. Writing
         // 5 into the last one claims five free pages in a file from which nothing was ever
         // deleted.
         bytes[39] = 5;
         writeBytes(file, bytes);
     }},
};

TEST(PrefsFile, DamagedFileIsMovedAsideWithOneErrorAndTheGameGoesOn) {
    for (const DamageCase& c : kDamageCases) {
        SCOPED_TRACE(c.name);
        PrefsFolder folder;
        const fs::path file = folder.path() / "settings.db";
        c.damage(file);
        // Read before the store touches the file, to compare with the copy that is moved aside.
        const std::string oldBytes = readBytes(file);
        // readBytes() returns an empty string for a missing file, so without this a case that
        // wrote nothing could go unnoticed.
        ASSERT_FALSE(oldBytes.empty());

        LogCapture capture;
        Log log(capture.sink());
        Prefs prefs = Prefs::open(folder.path(), log);

        auto moved = damagedFiles(folder.path());
        ASSERT_EQ(moved.size(), 1u);
        // The copy has to be identical byte for byte: looking into the file to judge it must not
        // have changed it.
        EXPECT_EQ(readBytes(moved[0]), oldBytes);
        ASSERT_EQ(capture.lines.size(), 1u);
        EXPECT_EQ(capture.lines[0].level, LogLevel::Error);
        EXPECT_EQ(capture.lines[0].text.find('\n'), std::string::npos) << capture.lines[0].text;
        // The one line has to name both paths, where the file was and where it is now, so the old
        // settings can be found.
        EXPECT_NE(capture.lines[0].text.find(file.string()), std::string::npos);
        EXPECT_NE(capture.lines[0].text.find(moved[0].string()), std::string::npos);

        EXPECT_TRUE(prefs.isPersistent());
        // In the cases built by writeRealStore(), key1 held a hundred letters v. Getting the
        // default shows that the new store starts empty and takes nothing over from the damaged
        // one.
        EXPECT_EQ(prefs.getString("key1", "True"), "True");
        prefs.setInt("sound", 1);
        // The first store is still open here, so the value has to be visible to a second
        // connection straight away.
        Prefs reopened = Prefs::open(folder.path(), log);
        EXPECT_EQ(reopened.getInt("sound"), 1);
        // The fresh file has to pass the same check on opening; a second line would mean the store
        // had rejected its own work.
        EXPECT_EQ(capture.lines.size(), 1u);
    }
}

TEST(PrefsFile, JournalFilesMoveWithTheDamagedFileAndEarlierCopiesAreKept) {
    PrefsFolder folder;
    const fs::path file = folder.path() / "settings.db";
    LogCapture capture;
    Log log(capture.sink());
    for (int round = 0; round < 2; ++round) {
        // The round number marks the contents, so the end of the test can tell the two copies
        // apart. The store from the round before is already closed when this replaces its file.
        writeBytes(file, "garbage number " + std::to_string(round) + std::string(600, '#'));
        writeBytes(folder.path() / "settings.db-wal", "wal " + std::to_string(round));
        Prefs prefs = Prefs::open(folder.path(), log);
    }
    auto moved = damagedFiles(folder.path());
    // Two copies mean that the second move chose a new name and did not overwrite the first.
    ASSERT_EQ(moved.size(), 2u);
    std::vector<std::string> contents;
    for (const auto& path : moved) {
        contents.push_back(readBytes(path));
        // SQLite pairs a -wal file with its database by name alone. One left behind would lie
        // beside the new settings.db, and the moved copy would be without its own.
        fs::path wal = path;
        wal += "-wal";
        EXPECT_TRUE(fs::exists(wal)) << wal;
        EXPECT_EQ(readBytes(wal).substr(0, 4), "wal ");
    }
    // The folder listing has no fixed order, so the contents are sorted before they are matched
    // with the rounds.
    std::sort(contents.begin(), contents.end());
    EXPECT_TRUE(contents[0].starts_with("garbage number 0"));
    EXPECT_TRUE(contents[1].starts_with("garbage number 1"));
    EXPECT_EQ(capture.count(LogLevel::Error), 2);
}

TEST(PrefsFile, FolderThatCannotBeCreatedFallsBackToMemoryWithOneError) {
    PrefsFolder folder;
    writeBytes(folder.path() / "plain-file", "x");
    // No folder can be made below a plain file, and this holds for root too, so the test needs no
    // change of permissions.
    const fs::path impossible = folder.path() / "plain-file" / "data";
    LogCapture capture;
    Log log(capture.sink());
    Prefs prefs = Prefs::open(impossible, log);

    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].level, LogLevel::Error);
    EXPECT_NE(capture.lines[0].text.find(impossible.string()), std::string::npos);
    EXPECT_FALSE(prefs.isPersistent());
    // An empty path tells callers that no file stands behind this store.
    EXPECT_TRUE(prefs.filePath().empty());
    prefs.setString("machine", "False");
    EXPECT_EQ(prefs.getString("machine"), "False");
    // The later write must not complain again; the one line at opening has said it.
    EXPECT_EQ(capture.lines.size(), 1u);
}

// A folder made unwritable for the test; restored so that it can be removed.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
        // Read and enter remain, so the files inside can be opened and listed, but none can be
        // created, renamed or removed. SQLite needs to create its companion files here, which is
        // what makes the folder a problem for it.
        fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    }
    // Has to run before the temporary folder is removed, so an object of this class is declared
    // after that folder.
    ~ReadOnlyFolder() { fs::permissions(folder_, fs::perms::owner_all); }
    // Root writes anyway; such a run cannot show the fault.
    bool holds() const {
        // Trying is surer than looking at the permission bits, which do not bind root. The probe
        // is removed again, and the error code keeps a missing one from throwing.
        const fs::path probe = folder_ / "probe";
        const bool written = static_cast<bool>(std::ofstream(probe));
        std::error_code ec;
        fs::remove(probe, ec);
        return !written;
    }

  private:
    fs::path folder_;
};

// Opens the settings of `folder`, which this process can read but not write: the stored values
// must be there, one line must say that changes will not be kept, and a change must hold for
// the run. Empty when all of that holds, else what did not.
std::string openReadOnlySettings(const fs::path& folder) {
    // Answers with a text instead of using EXPECT, because it may run in a child process whose
    // test results would be lost.
    LogCapture capture;
    Log log(capture.sink());
    Prefs prefs = Prefs::open(folder, log);
    if (prefs.isPersistent()) return "the settings were opened for writing";
    // The defaults differ from the stored values, 1 against 0 and an empty text against "True", so
    // a store that fell back to defaults cannot pass.
    if (prefs.getInt("sound", 1) != 0 || prefs.getString("cheese") != "True")
        return "the stored values were not read";
    // One line, which does not say the file could not be read, since it was.
    if (capture.lines.size() != 1 ||
        capture.lines[0].text.find("changes will not be kept") == std::string::npos ||
        capture.lines[0].text.find("not read") != std::string::npos)
        return "expected one line saying changes will not be kept, got " +
               std::to_string(capture.lines.size()) +
               (capture.lines.empty() ? std::string() : ": " + capture.lines[0].text);
    prefs.setInt("sound", 1);  // kept for the run
    if (prefs.getInt("sound") != 1) return "a change did not hold for the run";
    return "";
}

// Writes the values openReadOnlySettings() looks for; the two have to be changed together. The
// store closes on return, so SQLite moves the values from the -wal file into settings.db before
// the folder is locked.
void storePlayersValues(const fs::path& folder) {
    Log quiet([](LogLevel, std::string_view) {});
    Prefs prefs = Prefs::open(folder, quiet);
    prefs.setInt("sound", 0);
    prefs.setString("cheese", "True");
}

TEST(PrefsFile, AReadableFileInAFolderThatCannotBeWrittenKeepsThePlayersValues) {
    PrefsFolder folder;
    storePlayersValues(folder.path());
    ReadOnlyFolder readOnly(folder.path());
    if (readOnly.holds()) {
        EXPECT_EQ(openReadOnlySettings(folder.path()), "");
        return;
    }
    // An ordinary user who can write all the same has no other user to change to, so nothing can
    // be shown here.
    if (geteuid() != 0) GTEST_SKIP() << "this user writes into read-only folders";
    // Root writes anywhere: the open runs in a child process as nobody, on a folder of root's
    // under /tmp (which every user can reach) that nobody can read but not write.
    constexpr const char* kNotNobody = "could not become nobody";
    // mkdtemp writes the chosen letters over the X's, so this has to be an array and not a pointer
    // to a literal.
    char name[] = "/tmp/bw-prefs-read-only-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path shared = name;
    // mkdtemp makes a folder that only its owner can enter. Others get read and enter, but not
    // write.
    fs::permissions(shared, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    storePlayersValues(shared);
    // Carries the child's findings back as text, since an exit code could not say which check
    // failed.
    int result[2];
    ASSERT_EQ(pipe(result), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(result[0]);
        // The group goes first: once the process has given up root it may no longer change its
        // group. If either call fails the settings are not opened, and the agreed text makes the
        // parent skip the test.
        const std::string failure = setgid(65534) != 0 || setuid(65534) != 0
                                        ? std::string(kNotNobody)
                                        : openReadOnlySettings(shared);
        const bool written = write(result[1], failure.data(), failure.size()) ==
                             static_cast<ssize_t>(failure.size());
        _exit(written ? 0 : 1);
    }
    // The parent has to close its own copy of the writing end, or read() would never see the end
    // of the data.
    close(result[1]);
    std::string failure;
    char buffer[256];
    // Reads to the end before waiting for the child. The other way round, a child stuck on a full
    // pipe and a parent waiting for it would block each other.
    for (ssize_t n; (n = read(result[0], buffer, sizeof buffer)) > 0;)
        failure.append(buffer, static_cast<std::size_t>(n));
    close(result[0]);
    int status = 0;
    const pid_t waited = waitpid(child, &status, 0);
    std::error_code ec;
    // Cleans up before the checks below, since a failed ASSERT leaves the test at once and this
    // folder has no TempFolder to remove it.
    fs::remove_all(shared, ec);
    ASSERT_EQ(waited, child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child as nobody failed";
    if (failure == kNotNobody)
        GTEST_SKIP() << "this machine lets root write anywhere and not "
                        "become another user";
    EXPECT_EQ(failure, "");
}

TEST(PrefsFile, ALinkedSettingsFileIsTheFileItLinksTo) {
    PrefsFolder real, linked;
    Log quiet([](LogLevel, std::string_view) {});
    // The temporary store is closed at the end of this statement, so the value is in the file
    // before the link is made.
    Prefs::open(real.path(), quiet).setInt("cow", 3);
    fs::create_symlink(real.path() / "settings.db", linked.path() / "settings.db");
    LogCapture capture;
    Log log(capture.sink());
    {
        Prefs prefs = Prefs::open(linked.path(), log);
        EXPECT_TRUE(prefs.isPersistent());
        EXPECT_EQ(prefs.getInt("cow"), 3);
        // Written through the link and read back from the real folder below, which shows that the
        // link was followed and not replaced by a file of its own.
        prefs.setInt("goat", 4);
    }
    // The text after << is evaluated only when the check fails, and then there is a first line to
    // show.
    EXPECT_EQ(capture.lines.size(), 0u) << capture.lines[0].text;
    EXPECT_EQ(Prefs::open(real.path(), quiet).getInt("goat"), 4);

    // A link to nowhere says so, rather than blaming the folder.
    fs::remove(linked.path() / "settings.db");
    // Here the folder the link points into is missing, so SQLite could not create the file either.
    fs::create_symlink(real.path() / "gone" / "settings.db", linked.path() / "settings.db");
    Prefs lost = Prefs::open(linked.path(), log);
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].text.find("is a link to a place that does not exist"),
              std::string::npos)
        << capture.lines[0].text;
}

TEST(PrefsFile, MovedStoreKeepsWorking) {
    PrefsFolder folder;
    Log log([](LogLevel, std::string_view) {});
    Prefs first = Prefs::open(folder.path(), log);
    first.setInt("cow", 1);
    // The open file now belongs to second, and first is left without it.
    Prefs second = std::move(first);
    second.setInt("goat", 1);
    // Giving the emptied store a new content must not close the file that second took over.
    first = Prefs::inMemory(log);
    // first is now a separate, empty store in memory and must not see the values in the file.
    EXPECT_FALSE(first.hasKey("cow"));
    EXPECT_EQ(second.getInt("cow"), 1);
    EXPECT_EQ(second.getInt("goat"), 1);
}

}  // namespace
}  // namespace bw
