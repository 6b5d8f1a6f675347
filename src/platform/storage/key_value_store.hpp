#pragma once
// The game's small persistent memory: a few integers by name (the saved level, the settings)
// and a few byte strings by name (the recorded best runs) that outlive the process.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

namespace sf {

// Byte strings by key as a store holds them in memory.
using HeldBytes = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;

// Integers by string key, and byte strings by string key beside them (a key may hold one of each;
// they do not replace each other). Every write is durable before Set or SetBytes returns.
class KeyValueStore {
public:
    // The longest byte string a key holds; SetBytes refuses a longer one.
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;

    virtual ~KeyValueStore() = default;
    virtual std::optional<std::int32_t> Get(std::string_view key) const = 0;
    // The stored value, or fallback when the key holds nothing.
    std::int32_t Get(std::string_view key, std::int32_t fallback) const;
    virtual void Set(std::string_view key, std::int32_t value) = 0;
    // Removes the integer and the byte string under key; removing a key that holds nothing does
    // nothing.
    virtual void Remove(std::string_view key) = 0;
    // The keys that hold an integer or a byte string and begin with `prefix`, in byte order,
    // each once.
    virtual std::vector<std::string> Keys(std::string_view prefix) const = 0;

    // The byte string under key into out (replacing what it held); false, with out emptied, when
    // the key holds none.
    virtual bool GetBytes(std::string_view key, std::vector<std::uint8_t>& out) const = 0;
    // Stores bytes under key; false (nothing stored, a Log::Error line) when it is longer than
    // kMaxBytes.
    virtual bool SetBytes(std::string_view key, std::span<const std::uint8_t> bytes) = 0;

    // Whether the values live in a file that outlives the process (false: this run only).
    virtual bool Persistent() const { return false; }
    // Keys whose latest change has not reached the file (a save that failed, or a store that
    // could not use its file at all). A store that never had a file counts nothing.
    virtual std::size_t UnsavedChanges() const { return 0; }
    // Why changes are not reaching the file, naming it; empty while saving works.
    virtual std::string SaveProblem() const { return {}; }
    // Tries again to write every change that has not reached the file (the app is about to be
    // put away); true when nothing is left unsaved.
    virtual bool Flush() { return UnsavedChanges() == 0; }
};

// In-memory store for tests and for when no file can be used.
class MemoryKeyValueStore final : public KeyValueStore {
public:
    using KeyValueStore::Get;
    std::optional<std::int32_t> Get(std::string_view key) const override;
    void Set(std::string_view key, std::int32_t value) override;
    void Remove(std::string_view key) override;
    bool GetBytes(std::string_view key, std::vector<std::uint8_t>& out) const override;
    bool SetBytes(std::string_view key, std::span<const std::uint8_t> bytes) override;
    std::vector<std::string> Keys(std::string_view prefix) const override;

private:
    std::map<std::string, std::int32_t, std::less<>> values_;
    HeldBytes bytes_;
};

// SQLite store in one file. Reads come from a copy held in memory (loaded when the file is
// opened); every Set, SetBytes and Remove is committed and synced to the file before it returns.
// A file of the first format (integers only) is brought to the current one when it is opened,
// keeping every value.
class SqliteKeyValueStore final : public KeyValueStore {
public:
    // Opens or creates the file (creating missing parent folders). Never throws, never crashes:
    //  - a corrupt or unreadable file (not a database, wrong schema, failing integrity check) is
    //    renamed aside to "<file>.bad-<YYYYMMDD-HHMMSS>" (never deleted), a warning naming both
    //    paths goes to Log::Warning, and a fresh empty store is made in its place;
    //  - an empty (0-byte) file holds nothing to lose: a warning names it and a new store is
    //    made in it;
    //  - when the folder or file cannot be written, Log::Error names the path and the reason and
    //    the store keeps working in memory for this run (writes are then not kept, and count as
    //    UnsavedChanges).
    // A write that fails later (disk full, file removed) is reported once through Log::Error;
    // the value stays in memory and is written again with the next change that succeeds.
    static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& file);

    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    using KeyValueStore::Get;
    std::optional<std::int32_t> Get(std::string_view key) const override;
    void Set(std::string_view key, std::int32_t value) override;
    void Remove(std::string_view key) override;
    bool GetBytes(std::string_view key, std::vector<std::uint8_t>& out) const override;
    bool SetBytes(std::string_view key, std::span<const std::uint8_t> bytes) override;
    std::vector<std::string> Keys(std::string_view prefix) const override;
    bool Persistent() const override;
    std::size_t UnsavedChanges() const override;
    std::string SaveProblem() const override;
    bool Flush() override;

private:
    struct State;
    explicit SqliteKeyValueStore(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Adds the keys of `values` (a map ordered by bytes) that begin with `prefix` to `out`, keeping
// `out` ordered and free of repeats, so the integers' and the byte strings' keys list once.
template <class Map>
void AddKeysWithPrefix(const Map& values, std::string_view prefix, std::vector<std::string>& out) {
    std::vector<std::string> mine;
    for (auto it = values.lower_bound(prefix); it != values.end() && it->first.starts_with(prefix); ++it)
        mine.push_back(it->first);
    std::vector<std::string> merged;
    merged.reserve(out.size() + mine.size());
    std::set_union(out.begin(), out.end(), mine.begin(), mine.end(), std::back_inserter(merged));
    out = std::move(merged);
}

// The per-user data folder for the game: $XDG_DATA_HOME/springfoot, or
// ~/.local/share/springfoot (not created here). $XDG_DATA_HOME counts only when it is an absolute
// path; with no home folder known at all the answer is "springfoot" in the working folder.
std::filesystem::path DefaultDataFolder();

// Whether a byte string of size bytes may be stored under key (at most KeyValueStore::kMaxBytes);
// a refusal is logged, naming the key.
bool BytesFit(std::string_view key, std::size_t size);

// What held keeps under key, copied into out; false, with out emptied, when it keeps nothing.
bool CopyHeldBytes(const HeldBytes& held, std::string_view key, std::vector<std::uint8_t>& out);

}  // namespace sf
