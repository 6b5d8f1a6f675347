#pragma once
// What the save store and the analytics outbox do alike with their SQLite files: open one for
// reading and writing, run SQL, read a one-row answer and its text, keep statements prepared for
// as long as the file is open, and close it with them. SQLite's header stays inside the .cpp files.
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sf::sqlite_file {

// Finalizes on scope exit; for statements used once.
struct OneShot {
    sqlite3_stmt* stmt = nullptr;
    OneShot() = default;
    OneShot(const OneShot&) = delete;
    OneShot& operator=(const OneShot&) = delete;
    ~OneShot();
};

// Resets a statement kept prepared and clears its bindings on scope exit, so it never holds a
// read lock, nor a pointer into a caller's text, between calls.
struct Reset {
    sqlite3_stmt* stmt;
    ~Reset();
};

// A text column of the row a statement stands on, every byte of it ("" for NULL).
std::string TextOf(sqlite3_stmt* stmt, int column);
inline std::string TextOf(const OneShot& row, int column) { return TextOf(row.stmt, column); }

// A statement to keep prepared, and where its owner keeps it.
struct KeptStatement {
    const char* sql;
    sqlite3_stmt** slot;
};

// One connection to a database file. It stands for SQLite's own connection wherever SQLite's
// functions take one (nullptr while closed).
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Opens the file, creating it, for reading and writing, with SQLite's extended result codes;
    // a file another connection holds is waited for up to busyTimeoutMs. SQLite's result code:
    // after a failure the connection still holds SQLite's reason, until Close.
    int Open(const std::filesystem::path& file, int busyTimeoutMs);
    // Runs SQL that returns no rows worth reading.
    int Exec(const char* sql) const;
    // Runs SQL that answers with a row, left in `row` to read: SQLITE_ROW when it did.
    int FirstRow(const char* sql, OneShot& row) const;
    // Reads the mark a program leaves in the file's header, its application id and the version of
    // its format (both 0 in a new file): SQLITE_ROW when both were read, else the failure's code.
    int ReadMark(int& applicationId, int& formatVersion) const;
    // Prepares each statement, in order, to stay prepared until Close; SQLite's result code of the
    // first that fails (those before it are kept).
    int Keep(std::span<const KeptStatement> statements);
    // Finalizes the statements kept (their slots become nullptr) and closes the file.
    void Close();

    operator sqlite3*() const { return db_; }  // NOLINT(google-explicit-constructor)

private:
    sqlite3* db_ = nullptr;
    std::vector<std::pair<sqlite3_stmt**, sqlite3_stmt*>> kept_;  // each slot and what it held
};

}  // namespace sf::sqlite_file
