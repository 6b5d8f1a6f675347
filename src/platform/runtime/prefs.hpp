#pragma once
// The persistent key-value store as the game sees it: 32-bit integers by string key, read with
// a default. The app installs the store (Runtime::SetStore); without one, values live in
// memory for the run.
#include <cstdint>
#include <string_view>

namespace sf {

class Prefs {
public:
    static std::int32_t GetInt(std::string_view key, std::int32_t fallback);
    static void SetInt(std::string_view key, std::int32_t value);  // durable before it returns
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);  // reads give their fallback again
};

}  // namespace sf
