#pragma once
// SQLite's own words for a failure, for messages: the save store and the analytics outbox both
// say what SQLite said. SQLite's header stays inside the .cpp files.
#include <string>

struct sqlite3;

namespace sf {

// SQLite's message for the last failure on db (for `code` when there is no connection), with
// the system's reason when there is one.
std::string SqliteReason(sqlite3* db, int code);

}  // namespace sf
