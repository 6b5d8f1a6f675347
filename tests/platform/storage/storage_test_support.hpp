#pragma once
// Helpers shared by the storage tests: a scratch folder per test (support/scratch_folder.hpp) and
// a watch on the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.hpp"
#include "support/scratch_folder.hpp"

namespace sf::test {

// Collects every log line while alive and keeps the terminal quiet.
class LogWatch {
public:
    LogWatch() {
        Log::SetTerminalEnabled(false);
        Log::SetSink([this](LogLevel level, std::string_view text) {
            lines_.emplace_back(level, std::string(text));
        });
    }
    ~LogWatch() {
        Log::SetSink({});
        Log::SetTerminalEnabled(true);
    }
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    std::vector<std::string> Lines(LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& [l, text] : lines_) {
            if (l == level) out.push_back(text);
        }
        return out;
    }
    std::size_t Count() const { return lines_.size(); }
    // Every line, for failure messages.
    std::string All() const {
        std::string out;
        for (const auto& [level, text] : lines_) out += "  [log] " + text + "\n";
        return out;
    }
    void Clear() { lines_.clear(); }

private:
    std::vector<std::pair<LogLevel, std::string>> lines_;
};

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace sf::test
