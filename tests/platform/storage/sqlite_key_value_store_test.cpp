// The SQLite store's care for the file: restarts, a process killed while saving, damaged files
// set aside, folders that cannot be written, and saves that fail while the game runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/storage/key_value_store.hpp"
#include "storage_test_support.hpp"

namespace sf {
namespace {

namespace fs = std::filesystem;
using test::LogWatch;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Runs SQL on a file directly, as another program would; returns the first column of every row.
std::vector<std::string> RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    char* error = nullptr;
    auto collect = [](void* out, int columns, char** values, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(columns > 0 && values[0] ? values[0]
                                                                                        : "NULL");
        return 0;
    };
    if (sqlite3_exec(db, sql.c_str(), collect, &rows, &error) != SQLITE_OK) {
        ADD_FAILURE() << "SQL failed on " << file << ": " << (error ? error : "?") << "\n" << sql;
    }
    sqlite3_free(error);
    sqlite3_close(db);
    return rows;
}

std::string IntegrityOf(const fs::path& file) {
    std::vector<std::string> rows = RunSql(file, "PRAGMA integrity_check");
    return rows.empty() ? "(no answer)" : rows.front();
}

class SqliteStore : public ::testing::Test {
protected:
    std::unique_ptr<KeyValueStore> Open() { return SqliteKeyValueStore::Open(file_); }

    // Files in the folder that Open moved aside.
    std::vector<fs::path> SetAside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder_.path())) {
            if (entry.path().filename().string().starts_with("store.db.bad-")) {
                found.push_back(entry.path());
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    LogWatch log_;
    ScratchFolder folder_;
    fs::path file_ = folder_ / "store.db";
};

TEST_F(SqliteStore, CreatesMissingFoldersAndKeepsValuesAcrossRestarts) {
    file_ = folder_ / "a" / "b" / "c" / "store.db";
    {
        auto store = Open();
        store->Set("Level", 14);
        store->Set("MusicVolume", 70);
        store->Remove("MusicVolume");
    }
    ASSERT_TRUE(fs::is_regular_file(file_));
    EXPECT_EQ(IntegrityOf(file_), "ok");
    auto store = Open();
    EXPECT_EQ(store->Get("Level"), 14);
    EXPECT_EQ(store->Get("MusicVolume"), std::nullopt);
    EXPECT_EQ(log_.Count(), 0u) << log_.All();
}

// A 0-byte file (a first run killed before its first save) holds nothing to set aside, but the
// new start is said, naming the file.
TEST_F(SqliteStore, EmptyFileIsTakenAsANewStoreWithAWarning) {
    WriteBytes(file_, "");
    {
        auto store = Open();
        EXPECT_EQ(store->Get("Level"), std::nullopt);
        const std::vector<std::string> warnings = log_.Lines(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u) << log_.All();
        EXPECT_TRUE(Contains(warnings[0], file_.string())) << warnings[0];
        EXPECT_TRUE(Contains(warnings[0], "empty")) << warnings[0];
        store->Set("Level", 1);
    }
    log_.Clear();
    EXPECT_EQ(Open()->Get("Level"), 1);
    EXPECT_TRUE(SetAside().empty());
    EXPECT_EQ(log_.Count(), 0u) << "a store with values opens quietly: " << log_.All();
}

// Opening a store of ours in this format writes nothing to the disk: not a byte of the file
// changes and no journal is made (a synced write at every start costs a phone's disk tens of
// milliseconds).
TEST_F(SqliteStore, OpeningAStoreOfOursWritesNothing) {
    Open()->Set("Level", 3);
    const std::string before = ReadBytes(file_);
    const auto modified = fs::last_write_time(file_);
    {
        auto store = Open();
        EXPECT_EQ(store->Get("Level"), 3);
        EXPECT_TRUE(store->Persistent());
        EXPECT_FALSE(fs::exists(file_.string() + "-journal"));
    }
    EXPECT_EQ(ReadBytes(file_), before);
    EXPECT_EQ(fs::last_write_time(file_), modified);
    EXPECT_EQ(log_.Count(), 0u) << log_.All();
}

// Reads one int the child reported; false at end of the pipe.
bool ReadReport(int fd, std::int32_t& value) {
    char bytes[sizeof value];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = read(fd, bytes + got, sizeof bytes - got);
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    std::memcpy(&value, bytes, sizeof value);
    return true;
}

// A child saves first, start+1, ... and reports each value through a pipe once Set has returned.
// It is killed with SIGKILL after a number of reports. Whatever moment the kill lands on, the
// file must open cleanly and hold the last reported value, or the one after it (saved but not
// yet reported).
TEST_F(SqliteStore, ProcessKilledWhileSavingLeavesASoundFileWithTheLastSavedValue) {
    constexpr int kReportsBeforeKill[] = {1, 2, 37, 250};
    std::int32_t start = 1;
    for (int reports : kReportsBeforeKill) {
        SCOPED_TRACE(reports);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            auto store = SqliteKeyValueStore::Open(file_);
            for (std::int32_t i = start;; ++i) {
                store->Set("Level", i);
                store->Set("Echo", -i);
                if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(1);
            }
        }
        close(fds[1]);
        std::int32_t last = start - 1;
        std::int32_t value = 0;
        for (int n = 0; n < reports && ReadReport(fds[0], value); ++n) last = value;
        kill(child, SIGKILL);
        while (ReadReport(fds[0], value)) last = value;  // reports already in the pipe
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped on its own (status " << status << ")";
        ASSERT_GE(last, start) << "the child reported nothing";

        auto store = Open();
        const std::int32_t stored = store->Get("Level", -1);
        EXPECT_TRUE(stored == last || stored == last + 1)
            << "stored " << stored << ", last reported " << last;
        const std::int32_t echo = store->Get("Echo", 1);
        EXPECT_TRUE(echo == -stored || echo == -(stored - 1)) << "echo " << echo;
        store.reset();
        EXPECT_EQ(IntegrityOf(file_), "ok");
        EXPECT_TRUE(SetAside().empty());
        EXPECT_EQ(log_.Count(), 0u) << log_.All();
        start = stored + 1;
    }
}

// A store of the first format (integers only, as the game kept before it kept recorded runs)
// opens with every value and becomes the current format, byte strings and all, with nothing to
// say.
TEST_F(SqliteStore, FileOfTheIntegersOnlyFormatIsBroughtUpToDate) {
    RunSql(file_,
           "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL CHECK(typeof(value) = "
           "'integer' AND value BETWEEN -2147483648 AND 2147483647)) WITHOUT ROWID; "
           "INSERT INTO kv VALUES('Level', 6), ('SoundState', 1); "
           "PRAGMA application_id=1397126006; PRAGMA user_version=1;");
    {
        auto store = Open();
        EXPECT_EQ(store->Get("Level"), 6);
        EXPECT_EQ(store->Get("SoundState"), 1);
        EXPECT_TRUE(store->SetBytes("Run", std::vector<std::uint8_t>{1, 2, 3}));
    }
    EXPECT_EQ(RunSql(file_, "PRAGMA user_version"), std::vector<std::string>{"2"});
    auto store = Open();
    EXPECT_EQ(store->Get("Level"), 6);
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(store->GetBytes("Run", out));
    EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(SetAside().empty());
    EXPECT_EQ(log_.Count(), 0u) << log_.All();
}

// Damaged or foreign files, each made by a small recipe.
struct DamagedFile {
    const char* name;
    std::function<void(const fs::path&)> make;
};

void PrintTo(const DamagedFile& file, std::ostream* out) {
    *out << file.name;
}

std::string RandomBytes(std::size_t count) {
    std::mt19937 generator(1234);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xff);
    return bytes;
}

// A real store of ours with enough values to fill several pages.
void MakeFullStore(const fs::path& file) {
    auto store = SqliteKeyValueStore::Open(file);
    for (int i = 0; i < 400; ++i) store->Set("Key number " + std::to_string(i) + " padded", i);
}

const DamagedFile kDamagedFiles[] = {
    {"RandomBytes", [](const fs::path& f) { WriteBytes(f, RandomBytes(8192)); }},
    {"TextFile", [](const fs::path& f) { WriteBytes(f, "Level=12\nMusicVolume=80\n"); }},
    {"HeaderThenGarbage",
     [](const fs::path& f) {
         WriteBytes(f, std::string("SQLite format 3\0", 16) + RandomBytes(4096 - 16));
     }},
    {"OtherProgramsDatabase",
     [](const fs::path& f) {
         RunSql(f,
                "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores "
                "VALUES('ann', 10);");
     }},
    {"UnknownFormatVersion",
     [](const fs::path& f) {
         SqliteKeyValueStore::Open(f)->Set("Level", 3);
         RunSql(f, "PRAGMA user_version=3");
     }},
    {"ExtraTable",
     [](const fs::path& f) {
         SqliteKeyValueStore::Open(f)->Set("Level", 3);
         RunSql(f, "CREATE TABLE extra(x)");
     }},
    {"BytesTableOfAnotherShape",
     [](const fs::path& f) {
         SqliteKeyValueStore::Open(f)->Set("Level", 3);
         RunSql(f, "DROP TABLE bytes; CREATE TABLE bytes(key TEXT PRIMARY KEY NOT NULL, value BLOB)");
     }},
    {"ByteStringThatIsText",
     [](const fs::path& f) {
         SqliteKeyValueStore::Open(f)->Set("Level", 3);
         RunSql(f, "PRAGMA ignore_check_constraints=ON; INSERT INTO bytes VALUES('Run', 'text')");
     }},
    {"ValueTooLarge",
     [](const fs::path& f) {
         SqliteKeyValueStore::Open(f)->Set("Level", 3);
         RunSql(f, "PRAGMA ignore_check_constraints=ON; UPDATE kv SET value=4294967296");
     }},
    {"DamagedPage",
     [](const fs::path& f) {
         MakeFullStore(f);
         std::string bytes = ReadBytes(f);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         for (std::size_t i = 4096 + 8; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0x5a);
         WriteBytes(f, bytes);
     }},
};

class DamagedStore : public SqliteStore, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedStore, IsSetAsideIntactAndANewStoreTakesItsPlace) {
    GetParam().make(file_);
    log_.Clear();
    const std::string original = ReadBytes(file_);
    ASSERT_FALSE(original.empty());

    auto store = Open();

    const std::vector<fs::path> aside = SetAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(aside[0].filename().string(), std::regex(R"(store\.db\.bad-\d{8}-\d{6})")))
        << aside[0];
    EXPECT_EQ(ReadBytes(aside[0]), original);

    const std::vector<std::string> warnings = log_.Lines(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(Contains(warnings[0], file_.string())) << warnings[0];
    EXPECT_TRUE(Contains(warnings[0], aside[0].string())) << warnings[0];
    EXPECT_TRUE(log_.Lines(LogLevel::Error).empty());

    EXPECT_EQ(store->Get("Level"), std::nullopt);
    store->Set("Level", 8);
    store.reset();
    log_.Clear();
    EXPECT_EQ(Open()->Get("Level"), 8);
    EXPECT_EQ(log_.Count(), 0u) << log_.All();
    EXPECT_EQ(SetAside().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedStore, ::testing::ValuesIn(kDamagedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStore, EachDamagedFileGetsItsOwnName) {
    const std::string kContents[] = {"first bad file", "second bad file", "third bad file"};
    for (const std::string& contents : kContents) {
        WriteBytes(file_, contents);
        Open()->Set("Level", 1);
    }
    const std::vector<fs::path> aside = SetAside();
    ASSERT_EQ(aside.size(), 3u);
    std::vector<std::string> kept;
    for (const fs::path& p : aside) kept.push_back(ReadBytes(p));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, std::vector<std::string>(std::begin(kContents), std::end(kContents)));
    EXPECT_EQ(log_.Lines(LogLevel::Warning).size(), 3u);
}

// A location that cannot hold a file. Tests run as root, which may write anywhere the folders
// allow, so the locations are blocked by a regular file or a folder in the way.
struct BlockedLocation {
    const char* name;
    std::function<fs::path(const fs::path& folder)> make;  // returns the store path
    const char* reason;                                    // part of the error line
};

const BlockedLocation kBlockedLocations[] = {
    {"ParentIsARegularFile",
     [](const fs::path& folder) {
         WriteBytes(folder / "blocker", "not a folder");
         return folder / "blocker" / "store.db";
     },
     "Not a directory"},
    {"AncestorIsARegularFile",
     [](const fs::path& folder) {
         WriteBytes(folder / "blocker", "not a folder");
         return folder / "blocker" / "save" / "data" / "store.db";
     },
     "Not a directory"},
    {"PathIsAFolder",
     [](const fs::path& folder) {
         fs::create_directories(folder / "store.db");
         return folder / "store.db";
     },
     "folder"},
    {"NoFileName", [](const fs::path& folder) { return fs::path(); }, "not a file name"},
};

void PrintTo(const BlockedLocation& location, std::ostream* out) {
    *out << location.name;
}

class BlockedStore : public SqliteStore, public ::testing::WithParamInterface<BlockedLocation> {};

TEST_P(BlockedStore, SaysWhyAndKeepsWorkingInMemory) {
    file_ = GetParam().make(folder_.path());
    const std::string blocker = ReadBytes(folder_ / "blocker");

    auto store = Open();

    const std::vector<std::string> errors = log_.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Contains(errors[0], file_.string())) << errors[0];
    EXPECT_TRUE(Contains(errors[0], GetParam().reason)) << errors[0];
    EXPECT_TRUE(Contains(errors[0], "memory")) << errors[0];
    EXPECT_TRUE(log_.Lines(LogLevel::Warning).empty());

    store->Set("Level", 6);
    store->Set("MusicVolume", 20);
    store->Remove("MusicVolume");
    EXPECT_EQ(store->Get("Level"), 6);
    EXPECT_EQ(store->Get("MusicVolume"), std::nullopt);
    EXPECT_EQ(log_.Lines(LogLevel::Error).size(), 1u) << "saving in memory is not an error";

    store.reset();
    EXPECT_EQ(Open()->Get("Level"), std::nullopt) << "nothing was written";
    EXPECT_EQ(ReadBytes(folder_ / "blocker"), blocker);
    EXPECT_TRUE(SetAside().empty());
}

INSTANTIATE_TEST_SUITE_P(Locations, BlockedStore, ::testing::ValuesIn(kBlockedLocations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStore, FileRemovedWhileRunningIsReportedOnceAndValuesStayInMemory) {
    auto store = Open();
    store->Set("Level", 1);
    ASSERT_TRUE(fs::remove(file_));

    store->Set("Level", 2);
    store->Set("MusicVolume", 50);
    store->Remove("Level");
    store->Set("Level", 3);

    const std::vector<std::string> errors = log_.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Contains(errors[0], file_.string())) << errors[0];
    EXPECT_EQ(store->Get("Level"), 3);
    EXPECT_EQ(store->Get("MusicVolume"), 50);
}

// Another program holds the file locked, so saves fail for a while; once the lock is gone the
// next save also writes every change that failed before.
TEST_F(SqliteStore, SavesThatFailedAreWrittenWithTheNextSaveThatWorks) {
    auto store = Open();
    store->Set("Level", 1);
    store->Set("SoundVolume", 90);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->Set("Level", 2);
    store->Remove("SoundVolume");
    EXPECT_EQ(log_.Lines(LogLevel::Error).size(), 1u);
    EXPECT_EQ(store->Get("Level"), 2);
    EXPECT_EQ(store->Get("SoundVolume"), std::nullopt);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    store->Set("MusicVolume", 40);
    EXPECT_EQ(log_.Lines(LogLevel::Error).size(), 1u);
    EXPECT_EQ(log_.Lines(LogLevel::Plain).size(), 1u) << "recovery is announced";
    store.reset();

    store = Open();
    EXPECT_EQ(store->Get("Level"), 2);
    EXPECT_EQ(store->Get("SoundVolume"), std::nullopt);
    EXPECT_EQ(store->Get("MusicVolume"), 40);
}

}  // namespace
}  // namespace sf
