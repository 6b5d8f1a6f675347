// What every key-value store promises, checked on the memory store and on the SQLite store
// (where each check is repeated after closing and reopening the file, as a restart does).
#include "platform/storage/key_value_store.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "storage_test_support.hpp"

namespace sf {
namespace {

using test::LogWatch;
using test::ScratchFolder;

enum class Kind { kMemory, kSqlite };

void PrintTo(Kind kind, std::ostream* out) {
    *out << (kind == Kind::kMemory ? "Memory" : "Sqlite");
}

class StoreContract : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override { store_ = Make(); }

    void TearDown() override {
        store_.reset();
        // A healthy store in a writable folder has nothing to say.
        EXPECT_EQ(log_.Count(), 0u) << log_.All();
    }

    std::unique_ptr<KeyValueStore> Make() {
        if (GetParam() == Kind::kMemory) return std::make_unique<MemoryKeyValueStore>();
        return SqliteKeyValueStore::Open(folder_ / "store.db");
    }

    // The SQLite store is closed and opened again; the memory store carries on as it is.
    void Restart() {
        if (GetParam() == Kind::kMemory) return;
        store_.reset();
        store_ = Make();
    }

    KeyValueStore& Store() { return *store_; }

    LogWatch log_;
    ScratchFolder folder_;
    std::unique_ptr<KeyValueStore> store_;
};

TEST_P(StoreContract, EmptyStoreGivesNothingAndTheFallback) {
    EXPECT_EQ(Store().Get("Level"), std::nullopt);
    EXPECT_EQ(Store().Get("Level", 7), 7);
    EXPECT_EQ(Store().Get("Level", -3), -3);
    Restart();
    EXPECT_EQ(Store().Get("Level"), std::nullopt);
}

TEST_P(StoreContract, SetThenOverwrite) {
    Store().Set("Level", 3);
    EXPECT_EQ(Store().Get("Level"), 3);
    EXPECT_EQ(Store().Get("Level", 99), 3);
    Store().Set("Level", 4);
    Store().Set("Level", 4);
    EXPECT_EQ(Store().Get("Level"), 4);
    Restart();
    EXPECT_EQ(Store().Get("Level"), 4);
    Store().Set("Level", 12);
    Restart();
    EXPECT_EQ(Store().Get("Level"), 12);
}

TEST_P(StoreContract, KeysAreIndependentAndExact) {
    Store().Set("Level", 5);
    Store().Set("MusicVolume", 80);
    Store().Set("level", -1);
    Store().Set("Level ", -2);
    Store().Set("MusicVolume", 40);
    Restart();
    EXPECT_EQ(Store().Get("Level"), 5);
    EXPECT_EQ(Store().Get("MusicVolume"), 40);
    EXPECT_EQ(Store().Get("level"), -1);
    EXPECT_EQ(Store().Get("Level "), -2);
    EXPECT_EQ(Store().Get("Lev"), std::nullopt);
    EXPECT_EQ(Store().Get("SoundVolume"), std::nullopt);
}

TEST_P(StoreContract, RemoveForgetsOnlyThatKey) {
    Store().Set("Level", 9);
    Store().Set("MusicVolume", 30);
    Store().Remove("Level");
    EXPECT_EQ(Store().Get("Level"), std::nullopt);
    EXPECT_EQ(Store().Get("Level", 1), 1);
    Store().Remove("Level");         // already gone
    Store().Remove("NeverWritten");  // never there
    Restart();
    EXPECT_EQ(Store().Get("Level"), std::nullopt);
    EXPECT_EQ(Store().Get("MusicVolume"), 30);
    Store().Set("Level", 2);
    Restart();
    EXPECT_EQ(Store().Get("Level"), 2);
}

TEST_P(StoreContract, EveryThirtyTwoBitValueRoundTrips) {
    constexpr std::int32_t kValues[] = {
        std::numeric_limits<std::int32_t>::min(), -65536, -1, 0, 1, 65536,
        std::numeric_limits<std::int32_t>::max()};
    for (std::int32_t value : kValues) {
        SCOPED_TRACE(value);
        Store().Set("Value", value);
        EXPECT_EQ(Store().Get("Value"), value);
        Restart();
        EXPECT_EQ(Store().Get("Value"), value);
        EXPECT_EQ(Store().Get("Value", value == 0 ? 1 : 0), value);
    }
}

// Keys come from outside: they are data, never part of a statement, and kept byte for byte.
TEST_P(StoreContract, UnusualKeysAreKeptExactly) {
    const std::string kKeys[] = {
        "",
        "it's",
        "\"quoted\"",
        "x'); DROP TABLE kv; --",
        "%s%n%d",
        "Stufe \xC3\xBC \xE2\x98\x83",
        std::string("nul\0inside", 10),
        std::string("nul\0other", 9),
        std::string(10000, 'k'),
    };
    std::int32_t value = 100;
    for (const std::string& key : kKeys) Store().Set(key, value++);
    Restart();
    value = 100;
    for (const std::string& key : kKeys) {
        SCOPED_TRACE(key.substr(0, 40));
        EXPECT_EQ(Store().Get(key), value++);
    }
    EXPECT_EQ(Store().Get("nul"), std::nullopt);
    Store().Remove("x'); DROP TABLE kv; --");
    Restart();
    EXPECT_EQ(Store().Get("x'); DROP TABLE kv; --"), std::nullopt);
    EXPECT_EQ(Store().Get("it's"), 101);
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// Byte strings: every byte value (a zero byte included) and the empty string are kept exactly;
// they live beside the integers under the same key without replacing them; Remove forgets both.
TEST_P(StoreContract, ByteStringsBesideIntegers) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
    std::vector<std::uint8_t> out = Bytes({9, 9});
    EXPECT_FALSE(Store().GetBytes("Run", out));
    EXPECT_TRUE(out.empty());

    EXPECT_TRUE(Store().SetBytes("Run", all));
    EXPECT_TRUE(Store().SetBytes("Empty", {}));
    Store().Set("Run", 7);
    Restart();
    ASSERT_TRUE(Store().GetBytes("Run", out));
    EXPECT_EQ(out, all);
    EXPECT_EQ(Store().Get("Run"), 7);
    ASSERT_TRUE(Store().GetBytes("Empty", out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(Store().GetBytes("run", out));

    EXPECT_TRUE(Store().SetBytes("Run", Bytes({0, 1, 0})));  // shorter than before
    Restart();
    ASSERT_TRUE(Store().GetBytes("Run", out));
    EXPECT_EQ(out, Bytes({0, 1, 0}));

    Store().Remove("Run");
    Restart();
    EXPECT_FALSE(Store().GetBytes("Run", out));
    EXPECT_EQ(Store().Get("Run"), std::nullopt);
    EXPECT_TRUE(Store().GetBytes("Empty", out));
}

// The longest byte string is kept; one byte more is refused with a line naming the key, and what
// the key held stays.
TEST_P(StoreContract, ByteStringsAreBounded) {
    const std::vector<std::uint8_t> longest(KeyValueStore::kMaxBytes, 0xab);
    EXPECT_TRUE(Store().SetBytes("Run", longest));
    EXPECT_FALSE(Store().SetBytes("Run", std::vector<std::uint8_t>(KeyValueStore::kMaxBytes + 1, 1)));
    ASSERT_EQ(log_.Lines(LogLevel::Error).size(), 1u);
    EXPECT_NE(log_.Lines(LogLevel::Error)[0].find("'Run'"), std::string::npos) << log_.All();
    log_.Clear();
    Restart();
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(Store().GetBytes("Run", out));
    EXPECT_EQ(out, longest);
}

// Keys by prefix are what a reset uses to forget a family of keys: exactly those that begin with
// it, byte for byte, also after a restart and after removals.
TEST_P(StoreContract, KeysWithAPrefixAreExactlyThoseThatBeginWithIt) {
    for (const char* key : {"Record.2.Stars", "Record.10.Stars", "Record.", "Record", "Recorder", "record.1",
                            "Level", "Record.1.Time"})
        Store().Set(key, 1);
    Store().Remove("Record.10.Stars");
    Restart();
    EXPECT_EQ(Store().Keys("Record."), (std::vector<std::string>{"Record.", "Record.1.Time", "Record.2.Stars"}));
    EXPECT_EQ(Store().Keys("Recorder"), (std::vector<std::string>{"Recorder"}));
    EXPECT_TRUE(Store().Keys("Zzz").empty());
    EXPECT_EQ(Store().Keys("").size(), 7u);
    const std::string withNul("a\0b", 3);
    Store().Set(withNul, 2);
    Store().Set("a", 3);
    EXPECT_EQ(Store().Keys(std::string("a\0", 2)), (std::vector<std::string>{withNul}));
    // A byte string's key lists beside the integers', once where a key holds both; removing a
    // listed key takes both kinds.
    const std::uint8_t ghost[] = {1, 2, 3};
    Store().SetBytes("Record.2.Stars", ghost);
    Store().SetBytes("Record.3.Ghost", ghost);
    Restart();
    EXPECT_EQ(Store().Keys("Record."),
              (std::vector<std::string>{"Record.", "Record.1.Time", "Record.2.Stars", "Record.3.Ghost"}));
    for (const std::string& key : Store().Keys("Record.")) Store().Remove(key);
    Restart();
    EXPECT_TRUE(Store().Keys("Record.").empty());
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(Store().GetBytes("Record.3.Ghost", out));
    EXPECT_EQ(Store().Get("Recorder"), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, ::testing::Values(Kind::kMemory, Kind::kSqlite),
                         [](const auto& info) {
                             return info.param == Kind::kMemory ? "Memory" : "Sqlite";
                         });

// Sets or clears environment variables for one test and puts them back afterwards.
class EnvironmentOverride {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvironmentOverride() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DefaultDataFolder, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case kCases[] = {
        {"/data/xdg", "/home/ann", "/data/xdg/springfoot"},
        {"/data/xdg/", "/home/ann", "/data/xdg/springfoot"},
        {nullptr, "/home/ann", "/home/ann/.local/share/springfoot"},
        {"", "/home/ann", "/home/ann/.local/share/springfoot"},
        // A relative XDG_DATA_HOME is not a valid setting and is passed over.
        {"relative/dir", "/home/ann", "/home/ann/.local/share/springfoot"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        EnvironmentOverride env;
        env.Set("XDG_DATA_HOME", c.xdg);
        env.Set("HOME", c.home);
        EXPECT_EQ(DefaultDataFolder().lexically_normal(),
                  std::filesystem::path(c.expected).lexically_normal());
    }
}

TEST(DefaultDataFolder, WithoutHomeUsesTheAccountsHomeFolder) {
    EnvironmentOverride env;
    env.Set("XDG_DATA_HOME", nullptr);
    env.Set("HOME", nullptr);
    const std::filesystem::path folder = DefaultDataFolder();
    EXPECT_EQ(folder.filename(), "springfoot");
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_EQ(folder.parent_path().filename(), "share");
}

}  // namespace
}  // namespace sf
