#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/storage/key_value_store.hpp"
#include "platform/storage/sqlite_file.hpp"
#include "platform/storage/sqlite_reason.hpp"

namespace sf {
namespace {

namespace fs = std::filesystem;
using namespace sqlite_file;

// Marks the file as ours in the database header, so a database written by another program is
// never mistaken for saved progress.
constexpr int kApplicationId = 0x53467376;  // "SFsv"
// Version 1 held the integers alone; version 2 adds the byte strings' table beside them.
constexpr int kFormatVersion = 2;
constexpr int kIntegersOnlyVersion = 1;

// The tables. SQLite keeps this text as written, which lets Open recognise its own schema.
constexpr const char* kCreateTable =
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL CHECK(typeof(value) = "
    "'integer' AND value BETWEEN -2147483648 AND 2147483647)) WITHOUT ROWID";
// Byte strings run to kilobytes, so they live in a table of their own with row ids (SQLite keeps
// large rows out of a WITHOUT ROWID table's pages poorly).
constexpr const char* kCreateBytesTable =
    "CREATE TABLE bytes(key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL CHECK(typeof(value) = "
    "'blob'))";

// Another instance of the game may hold the file for a moment.
constexpr int kBusyTimeoutMs = 1000;

constexpr const char* kMemoryOnly =
    "Progress is kept in memory for this run only and will not be saved.";

// Files SQLite keeps next to a database; they belong to it and move with it.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// SQLite's message for the last failure on db, said plainly for a file moved while in use.
std::string Reason(sqlite3* db, int code) {
    if (code == SQLITE_READONLY_DBMOVED) return "the file was moved or deleted while in use";
    return SqliteReason(db, code);
}

// What Open learned about the file.
enum class Verdict { Ready, Damaged, Unusable };
struct Outcome {
    Verdict verdict;
    std::string reason;
};

std::string LocalTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    if (std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local) == 0) return "00000000-000000";
    return text;
}

bool AnyCompanionExists(const std::string& base) {
    std::error_code ec;
    for (const char* suffix : kCompanionSuffixes) {
        if (fs::exists(fs::symlink_status(base + suffix, ec))) return true;
    }
    return false;
}

// The file itself or any of its companions.
bool AnyExists(const std::string& base) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(base, ec)) || AnyCompanionExists(base);
}

}  // namespace

struct SqliteKeyValueStore::State {
    fs::path file;
    std::map<std::string, std::int32_t, std::less<>> values;
    HeldBytes bytes;
    // Keys whose latest change did not reach the file; written with the next change.
    std::set<std::string, std::less<>> unsaved;
    bool failing = false;
    std::string problem;  // why changes do not reach the file; empty while saving works

    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* upsertBytes = nullptr;
    sqlite3_stmt* eraseBytes = nullptr;
    Connection db;  // keeps the statements above

    void Close() { db.Close(); }

    int Exec(const char* sql) { return db.Exec(sql); }
    int FirstRow(const char* sql, OneShot& row) { return db.FirstRow(sql, row); }

    Outcome Fail(int code, std::string_view what) {
        Outcome out{IsDamage(code) ? Verdict::Damaged : Verdict::Unusable,
                    std::string(what) + ": " + Reason(db, code)};
        if (db && !sqlite3_get_autocommit(db)) Exec("ROLLBACK");
        Close();
        return out;
    }

    Outcome Damaged(std::string reason) {
        values.clear();
        bytes.clear();
        Close();
        return {Verdict::Damaged, std::move(reason)};
    }

    // What the header and the schema say of the file, before any value is read.
    struct FileHeader {
        int applicationId = 0;
        int formatVersion = 0;
        int objects = 0;             // tables, indexes and the like in the schema (not SQLite's own)
        bool ourTable = false;       // the integers' table, as we create it
        bool ourBytesTable = false;  // the byte strings' table, as we create it
        bool Fresh() const { return objects == 0 && applicationId == 0 && formatVersion == 0; }
        // A store of the first format gets the byte strings' table when it is next written.
        bool IntegersOnly() const { return !Fresh() && formatVersion == kIntegersOnlyVersion; }
    };

    // Opens the file, checks that it is a sound store of ours (or empty), loads every value and
    // proves that the file can be written. Each step stops the attach with what it found wrong.
    Outcome Attach() {
        values.clear();
        bytes.clear();
        FileHeader header;
        Outcome out = Connect();
        if (out.verdict == Verdict::Ready) out = CheckIntegrity();
        if (out.verdict == Verdict::Ready) out = ReadHeader(header);
        if (out.verdict == Verdict::Ready && !header.Fresh()) out = CheckOursAndLoad(header);
        if (out.verdict == Verdict::Ready) out = UseRollbackJournal();
        if (out.verdict == Verdict::Ready) out = ProveWritable(header);
        if (out.verdict == Verdict::Ready) out = PrepareStatements();
        return out;
    }

    Outcome Connect() {
        if (int rc = db.Open(file, kBusyTimeoutMs); rc != SQLITE_OK) return Fail(rc, "cannot open the file");
        return {Verdict::Ready, {}};
    }

    // The first read also rolls back a transaction left unfinished by a killed process.
    Outcome CheckIntegrity() {
        OneShot check;
        if (int rc = FirstRow("PRAGMA integrity_check(1)", check); rc != SQLITE_ROW) {
            return Fail(rc, "cannot read the file");
        }
        std::string verdict = TextOf(check, 0);
        if (verdict != "ok") {
            std::replace(verdict.begin(), verdict.end(), '\n', ' ');
            return Damaged("the integrity check failed: " + verdict);
        }
        return {Verdict::Ready, {}};
    }

    Outcome ReadHeader(FileHeader& header) {
        if (int rc = db.ReadMark(header.applicationId, header.formatVersion); rc != SQLITE_ROW) {
            return Fail(rc, "cannot read the file header");
        }
        OneShot schema;
        int rc = sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master", -1, &schema.stmt,
                                    nullptr);
        if (rc != SQLITE_OK) return Fail(rc, "cannot read the schema");
        while ((rc = sqlite3_step(schema.stmt)) == SQLITE_ROW) {
            ++header.objects;
            const auto* name = sqlite3_column_text(schema.stmt, 0);
            const auto* sql = sqlite3_column_text(schema.stmt, 1);
            auto is = [&](std::string_view table, std::string_view create) {
                return name && sql && std::string_view(reinterpret_cast<const char*>(name)) == table &&
                       std::string_view(reinterpret_cast<const char*>(sql)) == create;
            };
            const bool kv = is("kv", kCreateTable), bytesTable = is("bytes", kCreateBytesTable);
            header.ourTable = header.ourTable || kv;
            header.ourBytesTable = header.ourBytesTable || bytesTable;
            // The index SQLite makes itself for the byte strings' key.
            if (!kv && !bytesTable && name && !sql &&
                std::string_view(reinterpret_cast<const char*>(name)) == "sqlite_autoindex_bytes_1") {
                --header.objects;
            }
        }
        if (rc != SQLITE_DONE) return Fail(rc, "cannot read the schema");
        return {Verdict::Ready, {}};
    }

    // A file that is not fresh must be a store of ours, in a format we know, with our tables.
    Outcome CheckOursAndLoad(const FileHeader& header) {
        if (header.applicationId != kApplicationId) {
            return Damaged("it is a database made by another program");
        }
        if (header.formatVersion != kFormatVersion && !header.IntegersOnly()) {
            return Damaged("it is in an unknown format (version " +
                           std::to_string(header.formatVersion) + ")");
        }
        const bool expected = header.IntegersOnly()
                                  ? header.objects == 1 && header.ourTable
                                  : header.objects == 2 && header.ourTable && header.ourBytesTable;
        if (!expected) return Damaged("its tables are not the expected ones");
        return Load(!header.IntegersOnly());
    }

    // Rollback journal, synced on every commit; EXTRA also syncs the folder once the journal
    // is gone, so a commit that has returned survives a crash or a power cut.
    Outcome UseRollbackJournal() {
        {
            OneShot mode;
            if (int rc = FirstRow("PRAGMA journal_mode=DELETE", mode); rc != SQLITE_ROW) {
                return Fail(rc, "cannot set the journal mode");
            }
            if (TextOf(mode, 0) != "delete") {
                return {Verdict::Unusable, "the file cannot use a rollback journal"};
            }
        }
        if (int rc = Exec("PRAGMA synchronous=EXTRA"); rc != SQLITE_OK) {
            return Fail(rc, "cannot set synchronous writes");
        }
        return {Verdict::Ready, {}};
    }

    // A folder or file that cannot be written shows at once rather than at the first save. A
    // store of ours in this format needs nothing written, so it is proven without a write (a
    // synced one costs a phone's disk tens of milliseconds): SQLite must have opened the file for
    // writing (it opens a file it cannot write for reading only), the write lock is taken and let
    // go, and the folder must take the journal each commit makes beside the file. Any other file is written now,
    // which always touches it: a fresh file gets our tables and mark, a store of the first
    // format its byte strings' table, both the format version, in one transaction.
    Outcome ProveWritable(const FileHeader& header) {
        const bool fresh = header.Fresh();
        if (!fresh && !header.IntegersOnly()) {
            if (sqlite3_db_readonly(db, "main") == 1) {
                Close();
                return {Verdict::Unusable, std::string("cannot write the file: ") + sqlite3_errstr(SQLITE_READONLY)};
            }
            int rc = Exec("BEGIN IMMEDIATE");
            if (rc == SQLITE_OK) rc = Exec("ROLLBACK");
            if (rc != SQLITE_OK) return Fail(rc, "cannot write the file");
            const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
            if (::access(folder.c_str(), W_OK) != 0) {
                const std::string why = std::strerror(errno);
                Close();
                return {Verdict::Unusable, "cannot write the file: its folder " + folder.string() +
                                               " takes no new file (" + why + ")"};
            }
            return {Verdict::Ready, {}};
        }
        int rc = Exec("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK && fresh) rc = Exec(kCreateTable);
        if (rc == SQLITE_OK) rc = Exec(kCreateBytesTable);
        if (rc == SQLITE_OK && fresh) {
            rc = Exec(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
        }
        if (rc == SQLITE_OK) {
            rc = Exec(("PRAGMA user_version=" + std::to_string(kFormatVersion)).c_str());
        }
        if (rc == SQLITE_OK) rc = Exec("COMMIT");
        if (rc != SQLITE_OK) return Fail(rc, "cannot write the file");
        return {Verdict::Ready, {}};
    }

    Outcome PrepareStatements() {
        const KeptStatement statements[] = {
            {"BEGIN IMMEDIATE", &begin},
            {"COMMIT", &commit},
            {"ROLLBACK", &rollback},
            {"INSERT INTO kv(key, value) VALUES(?1, ?2) "
             "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
             &upsert},
            {"DELETE FROM kv WHERE key = ?1", &erase},
            {"INSERT INTO bytes(key, value) VALUES(?1, ?2) "
             "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
             &upsertBytes},
            {"DELETE FROM bytes WHERE key = ?1", &eraseBytes},
        };
        if (int rc = db.Keep(statements); rc != SQLITE_OK) return Fail(rc, "cannot prepare the store");
        return {Verdict::Ready, {}};
    }

    Outcome Load(bool withBytes) {
        if (withBytes) {
            if (Outcome out = LoadBytes(); out.verdict != Verdict::Ready) return out;
        }
        return ReadRows("SELECT key, value FROM kv", [this](sqlite3_stmt* row) -> const char* {
            const sqlite3_int64 value = sqlite3_column_int64(row, 1);
            if (sqlite3_column_type(row, 0) != SQLITE_TEXT || sqlite3_column_type(row, 1) != SQLITE_INTEGER ||
                value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
                return "it holds a value that is not a 32-bit integer";
            }
            values.insert_or_assign(TextOf(row, 0), static_cast<std::int32_t>(value));
            return nullptr;
        });
    }

    Outcome LoadBytes() {
        return ReadRows("SELECT key, value FROM bytes", [this](sqlite3_stmt* row) -> const char* {
            const int size = sqlite3_column_bytes(row, 1);
            if (sqlite3_column_type(row, 0) != SQLITE_TEXT || sqlite3_column_type(row, 1) != SQLITE_BLOB ||
                static_cast<std::size_t>(size) > kMaxBytes) {
                return "it holds a byte string that is not one or is too long";
            }
            std::string key = TextOf(row, 0);
            const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(row, 1));
            bytes.insert_or_assign(std::move(key), std::vector<std::uint8_t>(data, data + size));
            return nullptr;
        });
    }

    // Reads every row of one of our tables: `take` takes a row in, or says why the file is damaged.
    template <class Take>
    Outcome ReadRows(const char* sql, Take take) {
        OneShot rows;
        int rc = sqlite3_prepare_v2(db, sql, -1, &rows.stmt, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, "cannot read the stored values");
        while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
            if (const char* damage = take(rows.stmt)) return Damaged(damage);
        }
        if (rc != SQLITE_DONE) {
            values.clear();
            bytes.clear();
            return Fail(rc, "cannot read the stored values");
        }
        return {Verdict::Ready, {}};
    }

    // Moves the file (and any journal SQLite keeps beside it) to a free "<file>.bad-<time>"
    // name. Returns the new path, or empty with the reason when it could not be moved.
    fs::path SetAside(std::string& reason) const {
        const std::string stem = file.string() + ".bad-" + LocalTimeStamp();
        std::string target = stem;
        for (int n = 2; AnyExists(target); ++n) {
            if (n > 1000) {
                reason = "no free name next to it";
                return {};
            }
            target = stem + "-" + std::to_string(n);
        }
        std::error_code ec;
        fs::rename(file, target, ec);
        if (ec) {
            reason = ec.message();
            return {};
        }
        for (const char* suffix : kCompanionSuffixes) {
            const fs::path companion = file.string() + suffix;
            if (fs::exists(fs::symlink_status(companion, ec))) {
                fs::rename(companion, target + suffix, ec);
            }
        }
        return target;
    }

    // Writes what key holds now, its integer and its byte string (or their absence). Binds
    // without copying: the statements are reset before key goes out of scope.
    bool WriteKey(std::string_view key, std::string& reason) {
        auto it = values.find(key);
        const bool hasValue = it != values.end();
        auto bindValue = [&](sqlite3_stmt* stmt) { return hasValue ? sqlite3_bind_int(stmt, 2, it->second) : SQLITE_OK; };
        if (!WriteRow(hasValue ? upsert : erase, key, bindValue, reason)) return false;

        auto held = bytes.find(key);
        const bool hasBytes = held != bytes.end();
        auto bindBytes = [&](sqlite3_stmt* stmt) {
            if (!hasBytes) return SQLITE_OK;
            // An empty vector has no data pointer; SQLite stores a zero-length blob for "".
            static const std::uint8_t kNone = 0;
            const std::vector<std::uint8_t>& value = held->second;
            return sqlite3_bind_blob64(stmt, 2, value.empty() ? &kNone : value.data(), value.size(), SQLITE_STATIC);
        };
        return WriteRow(hasBytes ? upsertBytes : eraseBytes, key, bindBytes, reason);
    }

    // Runs an upsert or an erase of key; bindValue binds what an upsert writes (an erase binds
    // nothing more).
    template <class BindValue>
    bool WriteRow(sqlite3_stmt* stmt, std::string_view key, BindValue bindValue, std::string& reason) {
        Reset reset{stmt};
        int rc = sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK) rc = bindValue(stmt);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) reason = Reason(db, rc);
        return rc == SQLITE_DONE;
    }

    bool Step(sqlite3_stmt* stmt, std::string& reason) {
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) reason = Reason(db, rc);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE;
    }

    // Writes the change to key, with every change that failed to reach the file before, in one
    // transaction.
    void Save(std::string_view key) {
        if (!db) {
            // Kept in memory only: the change is lost when the game closes.
            if (unsaved.find(key) == unsaved.end()) unsaved.emplace(key);
            return;
        }
        std::string reason;
        bool ok = Step(begin, reason) && WriteKey(key, reason);
        for (auto it = unsaved.begin(); ok && it != unsaved.end(); ++it) {
            if (*it != key) ok = WriteKey(*it, reason);
        }
        ok = ok && Step(commit, reason);
        if (!ok) {
            if (!sqlite3_get_autocommit(db)) {
                std::string ignored;
                Step(rollback, ignored);
            }
            if (unsaved.find(key) == unsaved.end()) unsaved.emplace(key);
            problem = "cannot save to " + file.string() + ": " + reason;
            if (!failing) {
                failing = true;
                Log::Error("Could not save to " + file.string() + ": " + reason +
                           ". Changes are kept in memory and saving is tried again with the next "
                           "change; until then they will be lost when the game closes.");
            }
            return;
        }
        unsaved.clear();
        problem.clear();
        if (failing) {
            failing = false;
            Log::Plain("Saving to " + file.string() + " works again; all changes are saved.");
        }
    }
};

SqliteKeyValueStore::SqliteKeyValueStore(std::unique_ptr<State> state) : state_(std::move(state)) {}

SqliteKeyValueStore::~SqliteKeyValueStore() = default;

std::unique_ptr<KeyValueStore> SqliteKeyValueStore::Open(const fs::path& file) {
    auto state = std::make_unique<State>();
    state->file = file;
    auto memoryOnly = [&](const std::string& reason) {
        Log::Error("Cannot keep saved progress in " + file.string() + ": " + reason + ". " +
                   kMemoryOnly);
        state->problem = "cannot keep saved progress in " + file.string() + ": " + reason;
        return std::unique_ptr<KeyValueStore>(new SqliteKeyValueStore(std::move(state)));
    };

    if (file.empty() || !file.has_filename()) return memoryOnly("that is not a file name");
    std::error_code ec;
    if (fs::is_directory(file, ec)) return memoryOnly("it is a folder, not a file");
    if (const fs::path parent = file.parent_path(); !parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) {
            return memoryOnly("cannot create the folder " + parent.string() + " (" + ec.message() +
                              ")");
        }
    }

    // An empty file is what a first run killed before its first save leaves behind (or what a
    // broken copy leaves); there is nothing in it to set aside, but it is not silently new either.
    if (std::error_code sizeError; fs::is_regular_file(file, ec) && fs::file_size(file, sizeError) == 0 &&
                                   !sizeError && !AnyCompanionExists(file.string())) {
        Log::Warning("The saved progress in " + file.string() +
                     " was empty (0 bytes): no progress was kept in it. A new store is started in it.");
    }
    Outcome out = state->Attach();
    if (out.verdict == Verdict::Damaged) {
        std::string why;
        const fs::path aside = state->SetAside(why);
        if (aside.empty()) {
            return memoryOnly("the file cannot be read (" + out.reason +
                              ") and could not be moved aside (" + why + ")");
        }
        Log::Warning("The saved data in " + file.string() + " could not be used (" + out.reason +
                     "). It was moved to " + aside.string() +
                     " and a new, empty store was started in its place.");
        out = state->Attach();
        if (out.verdict != Verdict::Ready) {
            state->values.clear();
            state->bytes.clear();
            return memoryOnly(out.reason);
        }
    }
    // A file that opens but cannot be written still lends its values to this run.
    if (out.verdict == Verdict::Unusable) return memoryOnly(out.reason);
    return std::unique_ptr<KeyValueStore>(new SqliteKeyValueStore(std::move(state)));
}

std::optional<std::int32_t> SqliteKeyValueStore::Get(std::string_view key) const {
    auto it = state_->values.find(key);
    if (it == state_->values.end()) return std::nullopt;
    return it->second;
}

void SqliteKeyValueStore::Set(std::string_view key, std::int32_t value) {
    auto it = state_->values.find(key);
    if (it != state_->values.end()) {
        if (it->second == value && state_->unsaved.find(key) == state_->unsaved.end()) return;
        it->second = value;
    } else {
        state_->values.emplace(std::string(key), value);
    }
    state_->Save(key);
}

std::vector<std::string> SqliteKeyValueStore::Keys(std::string_view prefix) const {
    std::vector<std::string> keys;
    AddKeysWithPrefix(state_->values, prefix, keys);
    AddKeysWithPrefix(state_->bytes, prefix, keys);
    return keys;
}

bool SqliteKeyValueStore::Persistent() const { return state_->db != nullptr; }

std::size_t SqliteKeyValueStore::UnsavedChanges() const { return state_->unsaved.size(); }

std::string SqliteKeyValueStore::SaveProblem() const { return state_->problem; }

bool SqliteKeyValueStore::Flush() {
    // Saving one of them writes them all, in one transaction.
    if (!state_->unsaved.empty() && state_->db) state_->Save(std::string(*state_->unsaved.begin()));
    return state_->unsaved.empty();
}

void SqliteKeyValueStore::Remove(std::string_view key) {
    auto it = state_->values.find(key);
    auto held = state_->bytes.find(key);
    if (it == state_->values.end() && held == state_->bytes.end()) return;
    if (it != state_->values.end()) state_->values.erase(it);
    if (held != state_->bytes.end()) state_->bytes.erase(held);
    state_->Save(key);
}

bool SqliteKeyValueStore::GetBytes(std::string_view key, std::vector<std::uint8_t>& out) const {
    return CopyHeldBytes(state_->bytes, key, out);
}

bool SqliteKeyValueStore::SetBytes(std::string_view key, std::span<const std::uint8_t> value) {
    if (!BytesFit(key, value.size())) return false;
    auto it = state_->bytes.find(key);
    if (it != state_->bytes.end()) {
        if (std::equal(it->second.begin(), it->second.end(), value.begin(), value.end()) &&
            state_->unsaved.find(key) == state_->unsaved.end()) {
            return true;
        }
        it->second.assign(value.begin(), value.end());
    } else {
        state_->bytes.emplace(std::string(key), std::vector<std::uint8_t>(value.begin(), value.end()));
    }
    state_->Save(key);
    return true;
}

}  // namespace sf
