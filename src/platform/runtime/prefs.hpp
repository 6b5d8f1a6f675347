#pragma once
// The persistent key-value store as the game sees it: 32-bit integers by string key, read with
// a default, and byte strings by string key beside them. The app installs the store
// (Runtime::SetStore); without one, values live in memory for the run.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sf {

class Prefs {
public:
    static std::int32_t GetInt(std::string_view key, std::int32_t fallback);
    static void SetInt(std::string_view key, std::int32_t value);  // durable before it returns
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);  // reads give their fallback again (both kinds)
    // The byte string under key into out; false (out emptied) when there is none.
    static bool GetBytes(std::string_view key, std::vector<std::uint8_t>& out);
    // Durable before it returns; false when it is too long to keep (see KeyValueStore::kMaxBytes).
    static bool SetBytes(std::string_view key, std::span<const std::uint8_t> bytes);
    // Deletes every key that begins with `prefix` (integers and byte strings).
    static void DeleteKeysWithPrefix(std::string_view prefix);
};

}  // namespace sf
