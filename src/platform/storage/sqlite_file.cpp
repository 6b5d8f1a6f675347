/*
 * Ties the lifetime of SQLite statements and connections to C++ scopes. A Connection is opened
 * first, then asked to keep statements, which its owner runs through its own slots until Close
 * finalizes them and clears the slots. One-off queries go through FirstRow, and their row stays
 * readable while the OneShot lives.
 */
#include "platform/storage/sqlite_file.hpp"

#include <sqlite3.h>

namespace sf::sqlite_file {

// Finalizing a null statement does nothing, so a failed prepare needs no special case.
OneShot::~OneShot() { sqlite3_finalize(stmt); }

Reset::~Reset() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

std::string TextOf(sqlite3_stmt* stmt, int column) {
    // The text first, then its length in bytes, as SQLite asks.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

Connection::~Connection() {
    // The owner's slots may be gone already; only the statements are finalized.
    for (auto& kept : kept_) sqlite3_finalize(kept.second);
    // Does nothing after Close, which leaves db_ null.
    sqlite3_close_v2(db_);
}

int Connection::Open(const std::filesystem::path& file, int busyTimeoutMs) {
    const int rc = sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    return SQLITE_OK;
}

int Connection::Exec(const char* sql) const { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

int Connection::FirstRow(const char* sql, OneShot& row) const {
    int rc = sqlite3_prepare_v2(db_, sql, -1, &row.stmt, nullptr);
    // A query without rows yields SQLITE_DONE, so callers compare with SQLITE_ROW rather than
    // SQLITE_OK.
    if (rc == SQLITE_OK) rc = sqlite3_step(row.stmt);
    return rc;
}

int Connection::ReadMark(int& applicationId, int& formatVersion) const {
    for (auto [sql, out] :
         {std::pair{"PRAGMA application_id", &applicationId}, std::pair{"PRAGMA user_version", &formatVersion}}) {
        OneShot pragma;
        if (int rc = FirstRow(sql, pragma); rc != SQLITE_ROW) return rc;
        *out = sqlite3_column_int(pragma.stmt, 0);
    }
    return SQLITE_ROW;
}

int Connection::Keep(std::span<const KeptStatement> statements) {
    for (const KeptStatement& s : statements) {
        const int rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr);
        if (rc != SQLITE_OK) return rc;
        // Keeps its own copy of the pointer, so the destructor need not read the owner's slot.
        kept_.emplace_back(s.slot, *s.slot);
    }
    return SQLITE_OK;
}

void Connection::Close() {
    for (auto& [slot, stmt] : kept_) {
        // Statements go before the connection: sqlite3_close_v2 would otherwise keep the file open
        // until the last one is finalized.
        sqlite3_finalize(stmt);
        *slot = nullptr;
    }
    kept_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

}  // namespace sf::sqlite_file
