/*
 * Keeps integers and byte strings in two separate in-memory maps, and supplies the lookup, size
 * check and data folder that other storage code can share. A byte string passes the size check
 * before its map is touched, so a refused write leaves the earlier value in place. Reads copy out
 * of the maps, and listing keys merges both. The data folder comes from the environment first,
 * then from the account database.
 */
#include "platform/storage/key_value_store.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/log.hpp"

namespace sf {

std::int32_t KeyValueStore::Get(std::string_view key, std::int32_t fallback) const {
    // Only a missing key gives the fallback: a stored 0 comes back as 0.
    return Get(key).value_or(fallback);
}

std::optional<std::int32_t> MemoryKeyValueStore::Get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemoryKeyValueStore::Set(std::string_view key, std::int32_t value) {
    // The maps compare with std::less<>, so the lookup needs no temporary std::string; one is
    // built only when a new key is inserted.
    auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
}

void MemoryKeyValueStore::Remove(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    if (auto it = bytes_.find(key); it != bytes_.end()) bytes_.erase(it);
}

bool MemoryKeyValueStore::GetBytes(std::string_view key, std::vector<std::uint8_t>& out) const {
    return CopyHeldBytes(bytes_, key, out);
}

bool MemoryKeyValueStore::SetBytes(std::string_view key, std::span<const std::uint8_t> bytes) {
    if (!BytesFit(key, bytes.size())) return false;
    auto it = bytes_.find(key);
    if (it == bytes_.end()) it = bytes_.emplace(std::string(key), std::vector<std::uint8_t>{}).first;
    it->second.assign(bytes.begin(), bytes.end());
    return true;
}

bool CopyHeldBytes(const HeldBytes& held, std::string_view key, std::vector<std::uint8_t>& out) {
    auto it = held.find(key);
    if (it == held.end()) {
        out.clear();
        return false;
    }
    out.assign(it->second.begin(), it->second.end());
    return true;
}

bool BytesFit(std::string_view key, std::size_t size) {
    // The limit is inclusive: 1048576 bytes pass, 1048577 are refused and logged.
    if (size <= KeyValueStore::kMaxBytes) return true;
    Log::Error("the store keeps at most " + std::to_string(KeyValueStore::kMaxBytes) + " bytes under a key; " +
               std::to_string(size) + " bytes for '" + std::string(key) + "' were not stored");
    return false;
}

std::vector<std::string> MemoryKeyValueStore::Keys(std::string_view prefix) const {
    std::vector<std::string> keys;
    AddKeysWithPrefix(values_, prefix, keys);
    // Merges into the sorted list from the line above: integers under "a" and "b" with bytes under
    // "b" and "c" give "a", "b", "c".
    AddKeysWithPrefix(bytes_, prefix, keys);
    return keys;
}

namespace {

// The home folder from the account database, for when $HOME is not set.
std::filesystem::path AccountHome() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system states no limit, hence the fixed size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with found left null when the user has no entry, so both are checked.
    // pw_dir points into buffer; the returned path copies it before buffer is freed.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] == '\0') {
        return {};
    }
    return found->pw_dir;
}

}  // namespace

std::filesystem::path DefaultDataFolder() {
    constexpr const char* kFolder = "springfoot";
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return std::filesystem::path(xdg) / kFolder;
    }
    std::filesystem::path home;
    if (const char* env = std::getenv("HOME"); env && env[0] != '\0') {
        home = env;
    } else {
        home = AccountHome();
    }
    if (home.empty()) return kFolder;
    return home / ".local" / "share" / kFolder;
}

}  // namespace sf
