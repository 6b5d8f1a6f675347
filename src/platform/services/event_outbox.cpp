#include <sqlite3.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <span>
#include <system_error>

#include "platform/content/json_read.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/services/services.hpp"
#include "platform/storage/sqlite_file.hpp"
#include "platform/storage/sqlite_reason.hpp"

namespace sf {
namespace {

namespace fs = std::filesystem;
using namespace sqlite_file;

// Marks the file as the game's outbox in the database header.
constexpr int kApplicationId = 0x53466f62;  // "SFob"
constexpr int kFormatVersion = 1;
// Another connection (a second instance of the game) may hold the file for a moment.
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateTable =
    "CREATE TABLE events("
    "seq INTEGER PRIMARY KEY, "  // queue order: a new row always gets a larger seq
    "id TEXT NOT NULL UNIQUE, "
    "kind TEXT NOT NULL, "
    "payload TEXT NOT NULL, "
    "created_ms INTEGER NOT NULL, "
    "attempts INTEGER NOT NULL DEFAULT 0)";

std::int64_t NowUnixMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Plural(std::uint64_t n, std::string_view word) {
    return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

}  // namespace

struct EventOutbox::Impl {
    fs::path file;
    std::size_t maxEvents = 1;
    mutable std::mutex mutex;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* peek = nullptr;
    sqlite3_stmt* removeId = nullptr;
    sqlite3_stmt* dropOldest = nullptr;
    sqlite3_stmt* markAttempt = nullptr;
    Connection db;  // keeps the statements above
    std::atomic<std::size_t> count{0};
    std::atomic<std::uint64_t> dropped{0};
    // A run of drops: from the first drop until the outbox has room again.
    bool inDropRun = false;
    std::uint64_t runDropped = 0;
    std::uint64_t runReported = 0;

    ~Impl() {
        if (std::string message = EndDropRun(); !message.empty()) Log::Warning(message);
    }

    bool Exec(const char* sql) { return db.Exec(sql) == SQLITE_OK; }
    std::string LastReason() const { return SqliteReason(db, sqlite3_errcode(db)); }

    // The closing message of a run of drops, when it dropped more than its first warning said.
    std::string EndDropRun() {
        std::string message;
        if (inDropRun && runDropped > runReported) {
            message =
                "analytics outbox " + file.string() + ": " + Plural(runDropped, "oldest event") +
                " were dropped in all while it was full (bound " + std::to_string(maxEvents) + ")";
        }
        inDropRun = false;
        runDropped = runReported = 0;
        return message;
    }

    // The steps of opening, in order. Each returns why the outbox cannot be used, or empty.

    std::string Connect() {
        if (const int rc = db.Open(file, kBusyTimeoutMs); rc != SQLITE_OK) {
            return "cannot open it (" + SqliteReason(db, rc) + ")";
        }
        return {};
    }

    // Reading the header tells a database from any other file; a new file gets the schema.
    std::string SetUpOrCheck() {
        int appId = 0;
        int version = 0;
        long long tables = 0;
        if (db.ReadMark(appId, version) != SQLITE_ROW || !ReadInt("SELECT count(*) FROM sqlite_master", tables)) {
            return "it is not a readable database (" + LastReason() + ")";
        }
        if (appId == 0 && version == 0 && tables == 0) {
            // A new file: journal mode first (it cannot change inside a transaction), then the schema.
            const std::string setUp = "BEGIN IMMEDIATE; " + std::string(kCreateTable) +
                                      "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                                      "; PRAGMA user_version = " + std::to_string(kFormatVersion) + "; COMMIT";
            if (!Exec("PRAGMA journal_mode = WAL") || !Exec(setUp.c_str())) {
                const std::string why = LastReason();
                Exec("ROLLBACK");
                return "cannot set it up (" + why + ")";
            }
        } else if (appId != kApplicationId) {
            return "it is a database of some other program";
        } else if (version > kFormatVersion) {
            return "it was written by a newer version of the game (format " + std::to_string(version) + ")";
        } else if (!Exec("PRAGMA journal_mode = WAL")) {
            return "cannot use it (" + LastReason() + ")";
        }
        // Every commit reaches the disk before Add returns.
        if (!Exec("PRAGMA synchronous = FULL")) return "cannot use it (" + LastReason() + ")";
        return {};
    }

    std::string PrepareStatements() {
        const KeptStatement statements[] = {
            {"INSERT INTO events(id, kind, payload, created_ms) VALUES(?, ?, ?, ?)", &insert},
            {"SELECT id, kind, payload, created_ms, attempts FROM events ORDER BY seq LIMIT ?", &peek},
            {"DELETE FROM events WHERE id = ?", &removeId},
            {"DELETE FROM events WHERE seq IN (SELECT seq FROM events ORDER BY seq LIMIT ?)", &dropOldest},
            {"UPDATE events SET attempts = attempts + 1 WHERE id = ?", &markAttempt},
        };
        if (db.Keep(statements) != SQLITE_OK) return "its table is not as expected (" + LastReason() + ")";
        return {};
    }

    // Counts the stored events; a smaller bound than last run keeps the newest of them (a trim
    // that fails is a warning: the outbox still works, above its bound).
    std::string CountAndTrim() {
        long long stored = 0;
        if (!ReadInt("SELECT count(*) FROM events", stored)) {
            return "cannot count its events (" + LastReason() + ")";
        }
        if (static_cast<std::size_t>(stored) > maxEvents) {
            const std::size_t excess = static_cast<std::size_t>(stored) - maxEvents;
            long long gone = -1;
            if (Exec("BEGIN IMMEDIATE")) {
                gone = DropOldest(excess);
                if (!EndTransaction(gone >= 0).empty()) gone = -1;
            }
            if (gone < 0) {
                Log::Warning("analytics outbox " + file.string() + " holds more than its bound of " +
                             std::to_string(maxEvents) + " events and cannot be trimmed (" + LastReason() + ")");
            } else {
                stored -= gone;
                dropped += static_cast<std::uint64_t>(gone);
                Log::Warning("analytics outbox " + file.string() + ": dropped the " +
                             Plural(static_cast<std::uint64_t>(gone), "oldest event") + " to fit its bound of " +
                             std::to_string(maxEvents));
            }
        }
        count = static_cast<std::size_t>(stored);
        return {};
    }

    // One number from a query that returns one row.
    bool ReadInt(const char* sql, long long& out) {
        OneShot row;
        const bool ok = db.FirstRow(sql, row) == SQLITE_ROW;
        if (ok) out = sqlite3_column_int64(row.stmt, 0);
        return ok;
    }

    // Ends the transaction the caller began: commits when every step of it went well, otherwise
    // (or when the commit fails) rolls it back. Empty when committed, else why not.
    std::string EndTransaction(bool ok) {
        if (ok && Exec("COMMIT")) return {};
        std::string why = LastReason();
        Exec("ROLLBACK");
        return why;
    }

    // Runs a statement that takes one id once for each id, inside the caller's transaction;
    // false at the first that fails. Adds the rows it changed to *changed.
    bool ForEachId(sqlite3_stmt* stmt, std::span<const std::string> ids, long long* changed = nullptr) {
        for (const std::string& id : ids) {
            Reset reset{stmt};
            sqlite3_bind_text(stmt, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
            if (sqlite3_step(stmt) != SQLITE_DONE) return false;
            if (changed) *changed += sqlite3_changes(db);
        }
        return true;
    }

    // Deletes the oldest n rows inside the caller's transaction; returns how many went, or -1.
    long long DropOldest(std::size_t n) {
        Reset reset{dropOldest};
        sqlite3_bind_int64(dropOldest, 1, static_cast<sqlite3_int64>(n));
        if (sqlite3_step(dropOldest) != SQLITE_DONE) return -1;
        return sqlite3_changes(db);
    }
};

std::unique_ptr<EventOutbox> EventOutbox::Open(const fs::path& file, std::size_t maxEvents) {
    const std::string where = file.string();
    auto fail = [&](const std::string& why) -> std::unique_ptr<EventOutbox> {
        Log::Error("analytics outbox " + where + ": " + why +
                   "; events of this run are not stored (the file is left as it is)");
        return nullptr;
    };
    if (maxEvents == 0) {
        Log::Warning("analytics outbox " + where +
                     ": a bound of 0 events was asked for; 1 is used");
        maxEvents = 1;
    }
    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) return fail("cannot create its folder (" + ec.message() + ")");
    }

    auto impl = std::make_unique<Impl>();
    impl->file = file;
    impl->maxEvents = maxEvents;
    std::string problem = impl->Connect();
    if (problem.empty()) problem = impl->SetUpOrCheck();
    if (problem.empty()) problem = impl->PrepareStatements();
    if (problem.empty()) problem = impl->CountAndTrim();
    if (!problem.empty()) return fail(problem);
    return std::unique_ptr<EventOutbox>(new EventOutbox(std::move(impl)));
}

EventOutbox::EventOutbox(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EventOutbox::~EventOutbox() = default;

std::string EventOutbox::Add(std::string_view kind, std::string_view payloadJson) {
    Impl& s = *impl_;
    if (kind.empty()) {
        Log::Error("analytics outbox: an event without a kind was refused");
        return {};
    }
    nlohmann::json payload;
    if (!json_read::Parse(payloadJson, "the event payload", payload, nullptr) || !payload.is_object()) {
        Log::Error("analytics outbox: the payload of a \"" + std::string(kind) +
                   "\" event is not a JSON object; the event was refused");
        return {};
    }

    std::string id = Random::SystemUuid4().ToString();
    std::string warning;
    {
        std::lock_guard lock(s.mutex);
        const std::size_t count = s.count;
        long long gone = 0;
        bool ok = s.Exec("BEGIN IMMEDIATE");
        if (ok && count >= s.maxEvents) {
            gone = s.DropOldest(count - s.maxEvents + 1);
            ok = gone >= 0;
        }
        if (ok) {
            Reset reset{s.insert};
            sqlite3_bind_text(s.insert, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
            sqlite3_bind_text(s.insert, 2, kind.data(), static_cast<int>(kind.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(s.insert, 3, payloadJson.data(), static_cast<int>(payloadJson.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int64(s.insert, 4, NowUnixMs());
            ok = sqlite3_step(s.insert) == SQLITE_DONE;
        }
        if (const std::string why = s.EndTransaction(ok); !why.empty()) {
            Log::Error("analytics outbox " + s.file.string() + ": cannot store a \"" +
                       std::string(kind) + "\" event (" + why + "); it is lost");
            return {};
        }
        s.count = count - static_cast<std::size_t>(gone) + 1;
        if (gone > 0) {
            s.dropped += static_cast<std::uint64_t>(gone);
            s.runDropped += static_cast<std::uint64_t>(gone);
            if (!s.inDropRun) {
                s.inDropRun = true;
                s.runReported = s.runDropped;
                warning = "analytics outbox " + s.file.string() + " is full (bound " +
                          std::to_string(s.maxEvents) + "): dropped the " +
                          Plural(static_cast<std::uint64_t>(gone), "oldest event") +
                          " to make room; further drops are counted until it has room again";
            }
        }
    }
    if (!warning.empty()) Log::Warning(warning);
    return id;
}

std::vector<StoredEvent> EventOutbox::Peek(int max) const {
    std::vector<StoredEvent> events;
    if (max <= 0) return events;
    Impl& s = *impl_;
    std::lock_guard lock(s.mutex);
    events.reserve(static_cast<std::size_t>(std::min<std::size_t>(max, s.count)));
    Reset reset{s.peek};
    sqlite3_bind_int(s.peek, 1, max);
    int rc;
    while ((rc = sqlite3_step(s.peek)) == SQLITE_ROW) {
        events.push_back(StoredEvent{TextOf(s.peek, 0), TextOf(s.peek, 1), TextOf(s.peek, 2),
                                     sqlite3_column_int64(s.peek, 3), sqlite3_column_int(s.peek, 4)});
    }
    if (rc != SQLITE_DONE) {
        Log::Error("analytics outbox " + s.file.string() + ": cannot read its events (" +
                   s.LastReason() + ")");
    }
    return events;
}

void EventOutbox::Remove(std::span<const std::string> ids) {
    if (ids.empty()) return;
    Impl& s = *impl_;
    std::string message;
    {
        std::lock_guard lock(s.mutex);
        long long removed = 0;
        const bool ok = s.Exec("BEGIN IMMEDIATE") && s.ForEachId(s.removeId, ids, &removed);
        if (const std::string why = s.EndTransaction(ok); !why.empty()) {
            // The events stay queued and are sent again later under the same ids.
            Log::Error("analytics outbox " + s.file.string() +
                       ": cannot remove delivered events (" + why + "); they will be resent");
            return;
        }
        s.count = s.count - static_cast<std::size_t>(removed);
        if (s.inDropRun && s.count < s.maxEvents) message = s.EndDropRun();
    }
    if (!message.empty()) Log::Warning(message);
}

void EventOutbox::MarkAttempted(std::span<const std::string> ids) {
    if (ids.empty()) return;
    Impl& s = *impl_;
    std::lock_guard lock(s.mutex);
    const bool ok = s.Exec("BEGIN IMMEDIATE") && s.ForEachId(s.markAttempt, ids);
    if (const std::string why = s.EndTransaction(ok); !why.empty()) {
        // Only a counter is lost; the events themselves are untouched.
        Log::Warning("analytics outbox " + s.file.string() + ": cannot count an upload attempt (" +
                     why + ")");
    }
}

std::size_t EventOutbox::Count() const {
    return impl_->count;
}
std::size_t EventOutbox::MaxEvents() const {
    return impl_->maxEvents;
}
std::uint64_t EventOutbox::DroppedCount() const {
    return impl_->dropped;
}
const fs::path& EventOutbox::File() const {
    return impl_->file;
}

}  // namespace sf
