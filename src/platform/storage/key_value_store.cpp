#include "platform/storage/key_value_store.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace sf {

std::int32_t KeyValueStore::Get(std::string_view key, std::int32_t fallback) const {
    return Get(key).value_or(fallback);
}

std::optional<std::int32_t> MemoryKeyValueStore::Get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemoryKeyValueStore::Set(std::string_view key, std::int32_t value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
}

void MemoryKeyValueStore::Remove(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

namespace {

// The home folder from the account database, for when $HOME is not set.
std::filesystem::path AccountHome() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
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
