// The settings store on SQLite. Sections, each marked with its [SECTION] line:
//   [SECTION] Handles and helpers: sqlite connections, statements, bindings
//   [SECTION] The file check: quick check, the program's id, the whole schema
//   [SECTION] Moving a damaged file aside, with its -wal and -shm files
//   [SECTION] Connections: the schema, copying rows, seeding from a read-only file
//   [SECTION] The open store: prepared statements, falling back to memory, writes
//   [SECTION] Opening: the folder, a linked file, damaged and unwritable files
//   [SECTION] Values by key: typed writes and reads, has-key, delete
#include "engine/prefs/prefs.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace bw {

namespace fs = std::filesystem;

namespace {

// [SECTION] Handles and helpers ------------------------------------------------------------------

// "BwK1" in the file header, so a database of some other program is not taken for ours.
constexpr int kApplicationId = 0x42774b31;
// Written to user_version by createSchema; checkFile judges a file by its columns, not by this
// number.
constexpr int kSchemaVersion = 1;
// How long a statement waits for a lock held by another connection before it fails as busy.
constexpr int kBusyTimeoutMs = 2000;

// The settings table, after "CREATE TABLE" in the schema (sqlite keeps it as written).
constexpr std::string_view kPrefsTable =
    "prefs(key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT, WITHOUT ROWID";

struct DbCloser {
    // This form of close may run while statements are still open: SQLite puts off the real close
    // until the last one is finalized. Moving one Impl into another needs that, because db is
    // replaced before the statements are.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Resets a reused statement on every way out, so bindings never outlive the call.
class StatementUse {
  public:
    explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StatementUse() {
        // Until the reset, a stepped SELECT keeps its read transaction open and its column values
        // valid, so the guard has to outlive any use of such a value.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

  private:
    sqlite3_stmt* stmt_;
};

// sqlite binds a null pointer as NULL, so an empty text needs a real pointer.
int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // SQLITE_STATIC means that no copy is taken: the text must stay valid until the binding is
    // cleared or replaced.
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(),
                               SQLITE_STATIC, SQLITE_UTF8);
}

std::string quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Null when the SQL does not compile, for instance because its table is missing. The persistent
// flag tells SQLite that the statement will be kept and reused.
Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        return nullptr;
    return Statement(stmt);
}

std::optional<std::string> singleText(sqlite3* db, const char* sql) {
    Statement stmt = prepare(db, sql);
    // No value covers both a failure and a query without rows. A NULL column comes back as an
    // empty text.
    if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    return std::string(text ? text : "");
}

// A quick-check row as one line of a message: without the "*** in database main ***" heading
// and with its line breaks turned into "; ".
std::string oneLine(std::string row) {
    // The heading followed by "a", a line break and "b" becomes "a; b".
    const std::string heading = "*** in database main ***\n";
    if (row.starts_with(heading)) row.erase(0, heading.size());
    std::string out;
    for (const char c : row) {
        if (c == '\n')
            out += "; ";
        else if (c != '\r')
            out += c;
    }
    return out;
}

// [SECTION] The file check -----------------------------------------------------------------------

enum class Verdict { Healthy, Damaged, Unreadable };

struct Check {
    Verdict verdict = Verdict::Healthy;
    std::string reason;
};

bool isDamageCode(int code) {
    // Extended result codes carry the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB)
    // masks to 11, which is SQLITE_CORRUPT.
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_FORMAT;
}

Check damaged(std::string reason) {
    return {Verdict::Damaged, std::move(reason)};
}

Check failure(sqlite3* db, int code) {
    // The message belongs to the connection's latest call, so failure() has to run before db is
    // used for anything else.
    std::string reason = sqlite3_errmsg(db);
    if (isDamageCode(code)) return damaged(std::move(reason));
    return {Verdict::Unreadable, std::move(reason)};
}

// Whether an opened file is a settings store we can use: a readable database that passes the
// quick check, carries our id (or none yet) and holds nothing but our table as we write it.
Check checkFile(sqlite3* db) {
    Statement stmt;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr);
    stmt.reset(raw);
    if (rc != SQLITE_OK) return failure(db, rc);
    std::string firstProblem;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        std::string row = text ? text : "";
        if (row != "ok" && firstProblem.empty()) firstProblem = oneLine(row);
    }
    if (rc != SQLITE_DONE) return failure(db, rc);
    if (!firstProblem.empty()) return damaged("quick check failed: " + firstProblem);

    auto appId = singleText(db, "PRAGMA application_id");
    if (!appId) return failure(db, sqlite3_errcode(db));
    if (*appId != "0" && *appId != std::to_string(kApplicationId))
        return damaged("it belongs to another program");

    // The whole schema is the one table, as createSchema writes it: a trigger, a view, an index
    // or a column of another kind or collation would change what a write or a read does.
    stmt = prepare(db, "SELECT type, name, sql FROM sqlite_schema");
    if (!stmt) return failure(db, sqlite3_errcode(db));
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        std::string field[3];
        for (int i = 0; i < 3; ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), i));
            field[i] = text ? text : "";
        }
        const std::string& type = field[0];
        const std::string& name = field[1];
        if (type == "table" && name == "prefs") {
            if (field[2] != "CREATE TABLE " + std::string(kPrefsTable))
                return damaged("its settings table has a wrong layout");
        } else if (type == "table") {
            return damaged("it holds an unknown table \"" + printable(name) + "\"");
        } else {
            return damaged("it holds " + std::string(type == "index" ? "an " : "a ") +
                           printable(type) + " \"" + printable(name) + "\"");
        }
    }
    if (rc != SQLITE_DONE) return failure(db, rc);
    return {};
}

// [SECTION] Moving a damaged file aside ----------------------------------------------------------

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // Gives eight digits, a dash and six digits: 15 characters and the terminator, which fit the
    // buffer.
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool anyExists(const fs::path& base) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path p = base;
        p += suffix;
        // symlink_status does not follow links, so a dangling link also counts as a taken name and
        // is not replaced by the rename.
        if (fs::exists(fs::symlink_status(p, ec))) return true;
    }
    return false;
}

// Moves file and its -wal/-shm companions to file.damaged-STAMP (a free name, never one that an
// earlier move left behind). Returns the new name of the main file.
std::optional<fs::path> moveAside(const fs::path& file, std::string& error) {
    fs::path base = file;
    base += ".damaged-" + timestamp();
    fs::path target = base;
    // A second move within the same second gets "-2" after the stamp, the next one "-3". A name
    // counts as free only if its -wal and -shm names are free too.
    for (int n = 2; anyExists(target); ++n) {
        target = base;
        target += "-" + std::to_string(n);
    }
    std::error_code ec;
    // The main file goes first: if it cannot be moved, nothing has changed and the caller gets the
    // reason.
    fs::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    // SQLite finds a journal by the database name plus the suffix, so the companions take the new
    // name too. The -wal file may hold changes that the main file does not have yet.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path from = file, to = target;
        from += suffix;
        to += suffix;
        if (fs::exists(fs::symlink_status(from, ec))) fs::rename(from, to, ec);
    }
    return target;
}

// [SECTION] Connections --------------------------------------------------------------------------

Connection openConnection(const std::string& file, int flags, int& rc) {
    sqlite3* raw = nullptr;
    rc = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before rc is looked at, because a failed open usually still yields a handle, which
    // has the error message and must be closed.
    Connection db(raw);
    if (rc == SQLITE_OK) sqlite3_extended_result_codes(db.get(), 1);
    return db;
}

bool createSchema(sqlite3* db) {
    const std::string pragmas = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                                "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
    const std::string table = "CREATE TABLE IF NOT EXISTS " + std::string(kPrefsTable);
    return exec(db, table.c_str()) && exec(db, pragmas.c_str());
}

// Copies every stored row; used to keep what an unwritable file still holds.
void copyRows(sqlite3* from, sqlite3* to) {
    Statement read = prepare(from, "SELECT key, value FROM prefs");
    Statement write = prepare(to, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)");
    // A source without a prefs table fails to prepare, and then nothing is copied.
    if (!read || !write) return;
    while (sqlite3_step(read.get()) == SQLITE_ROW) {
        // Binding the value object itself keeps its stored type, so an integer arrives as an
        // integer. Both bindings are replaced on the next round, which is why they are not
        // cleared.
        sqlite3_bind_value(write.get(), 1, sqlite3_column_value(read.get(), 0));
        sqlite3_bind_value(write.get(), 2, sqlite3_column_value(read.get(), 1));
        sqlite3_step(write.get());
        sqlite3_reset(write.get());
    }
}

// An sqlite URI for a file, with the characters a URI reserves escaped.
std::string fileUri(const fs::path& file, const char* query) {
    std::string uri = "file:";
    for (const char c : fs::absolute(file).string()) {
        // A raw '?' would start the query part early: "a?b" has to be written "a%3Fb".
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?" + query;
}

// Seeds a memory store from a file we may read but not write; true when its rows were copied.
// A WAL file needs a writable -shm beside it even to be read, which a folder we cannot write
// refuses: then the file is read as immutable (what its last checkpoint holds).
bool seedFrom(const fs::path& file, sqlite3* memory) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    for (const char* query : {"mode=ro", "immutable=1"}) {
        int rc = 0;
        Connection db =
            openConnection(fileUri(file, query), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, rc);
        if (rc != SQLITE_OK) continue;
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // SQLite reads the file only when first asked for something, so trouble with a WAL file
        // can pass the open and appear here; the loop then goes on to the immutable try.
        if (checkFile(db.get()).verdict != Verdict::Healthy) continue;
        copyRows(db.get(), memory);
        return true;
    }
    return false;
}

}  // namespace

// [SECTION] The open store -----------------------------------------------------------------------

struct Prefs::Impl {
    Log* log = nullptr;
    fs::path file;  // empty in memory
    Connection db;  // declared before the statements, so it is closed after them
    Statement get, set, has, remove, removeAll;
    bool readErrorLogged = false;
    std::function<void()> written;

    bool prepareStatements() {
        // The prefs table must exist before this runs, since a statement on a missing table does
        // not compile.
        get = prepare(db.get(), "SELECT value FROM prefs WHERE key = ?1");
        // On an existing key the new value replaces the old one together with its type; "excluded"
        // is the row that could not be inserted.
        set = prepare(db.get(),
                      "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                      "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        has = prepare(db.get(), "SELECT 1 FROM prefs WHERE key = ?1");
        remove = prepare(db.get(), "DELETE FROM prefs WHERE key = ?1");
        removeAll = prepare(db.get(), "DELETE FROM prefs");
        return get && set && has && remove && removeAll;
    }

    static std::unique_ptr<Impl> memory(Log& log) {
        auto impl = std::make_unique<Impl>();
        impl->log = &log;
        int rc = 0;
        impl->db = openConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, rc);
        // A failure still returns an Impl, only with a null db, so callers test db and not the
        // pointer.
        if (rc != SQLITE_OK || !createSchema(impl->db.get()) || !impl->prepareStatements()) {
            log.error("Could not create an in-memory settings store; settings will not be kept.");
            impl->db.reset();
        }
        return impl;
    }

    // A write failed on disk: keep this run consistent by carrying on in memory.
    void fallBackToMemory(std::string_view reason) {
        // Logged before the move below, which empties file.
        log->error("Could not write the settings file " + file.string() + " (" +
                   std::string(reason) +
                   "); settings are kept in memory for the rest of this run.");
        auto replacement = memory(*log);
        // Saves the rows that can still be read. The change that failed is not among them;
        // change() repeats it on the new store.
        if (replacement->db && db) copyRows(db.get(), replacement->db.get());
        *this = std::move(*replacement);
    }

    void reportReadError(std::string_view key) {
        if (readErrorLogged) return;
        readErrorLogged = true;
        log->error("Could not read setting " + quoted(key) + " from " +
                   (file.empty() ? std::string("the in-memory store") : file.string()) + " (" +
                   sqlite3_errmsg(db.get()) + "); using its default value.");
    }

    // Steps the lookup for key; returns the value or nullptr. The caller holds a StatementUse.
    sqlite3_value* lookup(std::string_view key) {
        if (!db) return nullptr;
        bindText(get.get(), 1, key);
        int rc = sqlite3_step(get.get());
        // The value belongs to the statement and is valid only until the caller's StatementUse
        // resets it.
        if (rc == SQLITE_ROW) return sqlite3_column_value(get.get(), 0);
        // SQLITE_DONE just means that the key is not stored, which is no error.
        if (rc != SQLITE_DONE) reportReadError(key);
        return nullptr;
    }

    // Steps a statement that changes the store. When the disk fails, the store carries on in
    // memory and the change is tried once more there; `what` names it for the error line.
    template <typename Bind, typename What>
    void change(Statement Impl::*which, Bind&& bind, What&& what) {
        for (int attempt = 0; attempt < 2 && db; ++attempt) {
            sqlite3_stmt* stmt = (this->*which).get();
            std::string reason;
            {
                StatementUse use(stmt);
                bind(stmt);
                if (sqlite3_step(stmt) == SQLITE_DONE) {
                    if (written && !file.empty()) written();
                    return;
                }
                reason = sqlite3_errmsg(db.get());
            }
            if (file.empty()) {
                log->error("Could not " + what() + " (" + reason + ").");
                return;
            }
            fallBackToMemory(reason);
        }
    }

    template <typename Bind>
    void write(Statement Impl::*which, std::string_view key, Bind&& bind) {
        // The key is parameter 1 in each statement used here; the caller's bind fills parameter 2,
        // or nothing for a delete.
        change(
            which,
            [&](sqlite3_stmt* stmt) {
                bindText(stmt, 1, key);
                bind(stmt);
            },
            [&] { return "store setting " + quoted(key); });
    }
};

Prefs::Prefs(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The move operations and the destructor are defined here because destroying an Impl needs its
// complete type.
Prefs::Prefs(Prefs&&) noexcept = default;
Prefs& Prefs::operator=(Prefs&&) noexcept = default;
Prefs::~Prefs() = default;

Prefs Prefs::inMemory(Log& log) {
    return Prefs(Impl::memory(log));
}

// [SECTION] Opening ------------------------------------------------------------------------------

Prefs Prefs::open(const fs::path& folder, Log& log) {
    // One line: what went wrong, then what the run does about it. When the stored values can
    // be read after all, `seededCause` (if given) says what went wrong in that light.
    const auto inMemoryWith = [&](const std::string& cause, const fs::path& seed,
                                  const std::string& seededCause = {}) {
        auto impl = Impl::memory(log);
        if (impl->db && !seed.empty() && seedFrom(seed, impl->db.get())) {
            // The player's values are there; only changes are lost.
            log.error((seededCause.empty() ? cause : seededCause) +
                      "; the stored settings are used, but changes will not be kept after this "
                      "run.");
        } else {
            log.error(cause + "; settings are kept in memory for this run.");
        }
        return Prefs(std::move(impl));
    };

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
        return inMemoryWith(
            "Could not create the settings folder " + folder.string() + " (" + ec.message() + ")",
            {});
    }

    fs::path file = folder / kFileName;
    // A linked settings file is the file it links to: its journal belongs beside that one.
    if (fs::is_symlink(fs::symlink_status(file, ec))) {
        fs::path target = fs::read_symlink(file, ec);
        if (!ec && target.is_relative()) target = folder / target;
        if (!ec) target = fs::weakly_canonical(target, ec);
        if (ec || !fs::is_directory(target.parent_path(), ec)) {
            return inMemoryWith("The settings file " + file.string() +
                                    " is a link to a place that does not exist (" +
                                    fs::read_symlink(file, ec).string() + ")",
                                {});
        }
        file = target;
    }
    const auto unwritable = [&](const std::string& reason) {
        return "The settings folder " + folder.string() + " cannot be written (" + reason + ")";
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        int rc = 0;
        Connection db =
            openConnection(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, rc);
        if (rc != SQLITE_OK) {
            std::string reason = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
            return inMemoryWith(unwritable(reason + " for " + file.filename().string()), file);
        }
        // A damaged file must keep its bytes, so no checkpoint until it has passed the check.
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

        Check check = checkFile(db.get());
        if (check.verdict == Verdict::Unreadable) {
            // Often a WAL file in a folder we cannot write: it can still be read on its own.
            db.reset();
            return inMemoryWith(
                "Could not read the settings file " + file.string() + " (" + check.reason + ")",
                file,
                "The settings file " + file.string() + " cannot be written (" + check.reason + ")");
        }
        if (check.verdict == Verdict::Damaged) {
            db.reset();
            std::string error;
            auto moved = moveAside(file, error);
            if (!moved) {
                return inMemoryWith("The settings file " + file.string() + " is damaged (" +
                                        check.reason + ") and could not be moved aside (" + error +
                                        ")",
                                    {});
            }
            log.error("The settings file " + file.string() + " was damaged (" + check.reason +
                      "); it was moved to " + moved->string() +
                      " and the game starts with default settings.");
            continue;
        }

        if (sqlite3_db_readonly(db.get(), "main") == 1) {
            db.reset();
            return inMemoryWith(unwritable("the settings file opens read-only"), file);
        }
        auto mode = singleText(db.get(), "PRAGMA journal_mode = WAL");
        // Taking the write lock proves the folder takes the -wal and -shm files too.
        if (!mode || !exec(db.get(), "PRAGMA synchronous = FULL") ||
            !exec(db.get(), "BEGIN IMMEDIATE") || !createSchema(db.get()) ||
            !exec(db.get(), "COMMIT")) {
            std::string reason = sqlite3_errmsg(db.get());
            db.reset();
            return inMemoryWith(unwritable(reason), file);
        }
        if (*mode != "wal") {
            log.warning("The settings file " + file.string() + " runs without a WAL journal (" +
                        *mode + ").");
        }
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

        auto impl = std::make_unique<Impl>();
        impl->log = &log;
        impl->file = file;
        impl->db = std::move(db);
        if (!impl->prepareStatements()) {
            impl->db.reset();
            return inMemoryWith("Could not prepare the settings file " + file.string(), file);
        }
        return Prefs(std::move(impl));
    }
    // The fresh file after a move failed its check again: something keeps damaging it.
    return inMemoryWith("The settings file " + file.string() + " could not be created afresh", {});
}

// [SECTION] Values by key ------------------------------------------------------------------------

void Prefs::setInt(std::string_view key, std::int32_t value) {
    // Replaces whatever the key held, type included: after this, getFloat on the same key gives
    // its default.
    impl_->write(&Impl::set, key, [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 2, value); });
}

void Prefs::setFloat(std::string_view key, float value) {
    // SQLite binds NaN as NULL, which the NOT NULL column refuses. That would look like a failed
    // disk write and send the whole store to memory.
    if (std::isnan(value)) {
        impl_->log->error("Setting " + quoted(key) + " was not stored: NaN is not a number.");
        return;
    }
    // Every float fits a double exactly, so getFloat gets back the same number.
    impl_->write(&Impl::set, key,
                 [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 2, static_cast<double>(value)); });
}

void Prefs::setString(std::string_view key, std::string_view value) {
    impl_->write(&Impl::set, key, [&](sqlite3_stmt* s) { bindText(s, 2, value); });
}

namespace {

// Whether a stored integer is one the int queries can give.
bool fitsInt32(sqlite3_value* v) {
    const sqlite3_int64 n = sqlite3_value_int64(v);
    return n >= std::numeric_limits<std::int32_t>::min() &&
           n <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

std::optional<std::int32_t> Prefs::intValue(std::string_view key) const {
    if (!impl_->db) return std::nullopt;
    StatementUse use(impl_->get.get());
    sqlite3_value* v = impl_->lookup(key);
    if (!v || sqlite3_value_type(v) != SQLITE_INTEGER) return std::nullopt;
    if (!fitsInt32(v)) return std::nullopt;
    return static_cast<std::int32_t>(sqlite3_value_int64(v));
}

std::optional<float> Prefs::floatValue(std::string_view key) const {
    if (!impl_->db) return std::nullopt;
    StatementUse use(impl_->get.get());
    sqlite3_value* v = impl_->lookup(key);
    if (!v || sqlite3_value_type(v) != SQLITE_FLOAT) return std::nullopt;
    return static_cast<float>(sqlite3_value_double(v));
}

std::optional<std::string> Prefs::stringValue(std::string_view key) const {
    if (!impl_->db) return std::nullopt;
    StatementUse use(impl_->get.get());
    sqlite3_value* v = impl_->lookup(key);
    if (!v || sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
}

std::optional<Prefs::Kind> Prefs::kind(std::string_view key) const {
    if (!impl_->db) return std::nullopt;
    StatementUse use(impl_->get.get());
    sqlite3_value* v = impl_->lookup(key);
    if (!v) return std::nullopt;
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            // What intValue cannot give is no int.
            return fitsInt32(v) ? std::optional(Kind::Int) : std::nullopt;
        case SQLITE_FLOAT:
            return Kind::Float;
        case SQLITE_TEXT:
            return Kind::String;
        default:
            return std::nullopt;
    }
}

std::int32_t Prefs::getInt(std::string_view key, std::int32_t defaultValue) const {
    return intValue(key).value_or(defaultValue);
}

float Prefs::getFloat(std::string_view key, float defaultValue) const {
    return floatValue(key).value_or(defaultValue);
}

std::string Prefs::getString(std::string_view key, std::string_view defaultValue) const {
    if (auto value = stringValue(key)) return *std::move(value);
    return std::string(defaultValue);
}

bool Prefs::hasKey(std::string_view key) const {
    // True for a value of any type, so a key can exist while a getter of another type still
    // returns its default.
    if (!impl_->db) return false;
    sqlite3_stmt* stmt = impl_->has.get();
    StatementUse use(stmt);
    bindText(stmt, 1, key);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) impl_->reportReadError(key);
    return rc == SQLITE_ROW;
}

void Prefs::deleteKey(std::string_view key) {
    // Deleting a key that is not stored also ends in SQLITE_DONE, so it passes without a log line.
    impl_->write(&Impl::remove, key, [](sqlite3_stmt*) {});
}

void Prefs::deleteAll() {
    // If the disk fails, the rows are copied to memory and deleted there, while the file is left
    // as it was.
    impl_->change(
        &Impl::removeAll, [](sqlite3_stmt*) {}, [] { return std::string("delete the settings"); });
}

void Prefs::setWrittenHandler(std::function<void()> handler) {
    impl_->written = std::move(handler);
}

bool Prefs::isPersistent() const {
    // Can turn from true to false during a run, when a failed write moves the store to memory.
    return impl_->db && !impl_->file.empty();
}

const fs::path& Prefs::filePath() const {
    // Empty for a store in memory. The reference leads into Impl, so a later fallback empties the
    // path a caller still holds.
    return impl_->file;
}

}  // namespace bw
