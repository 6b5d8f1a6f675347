/*
 * Turns a SQLite failure into text; given a connection it ignores `code`, so call it before db is
 * used again.
 */
#include "platform/storage/sqlite_reason.hpp"

#include <sqlite3.h>

#include <system_error>

namespace sf {

std::string SqliteReason(sqlite3* db, int code) {
    std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    const int sys = db ? sqlite3_system_errno(db) : 0;
    if (sys != 0) reason += " (" + std::generic_category().message(sys) + ")";
    return reason;
}

}  // namespace sf
