#pragma once
// Shared pieces of the service tests: a scratch save folder, a log watcher, environment
// variables set for one test, and a bounded pump loop.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/services/services.hpp"
#include "support/scratch_folder.hpp"

namespace sf::test {

struct LogLine {
    LogLevel level;
    std::string text;
};

// Watches every log line (from any thread) while it lives; the terminal copy is silenced.
class LogCapture {
  public:
    LogCapture() {
        Log::SetTerminalEnabled(false);
        Log::SetSink([this](LogLevel level, std::string_view text) {
            std::lock_guard lock(mutex_);
            lines_.push_back({level, std::string(text)});
        });
    }
    ~LogCapture() {
        Log::SetSink({});
        Log::SetTerminalEnabled(true);
    }
    std::vector<LogLine> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> At(LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& l : Lines()) {
            if (l.level == level) out.push_back(l.text);
        }
        return out;
    }
    std::size_t CountContaining(std::string_view part) const {
        std::size_t n = 0;
        for (const auto& l : Lines()) n += l.text.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

// Sets (or unsets, with nullopt) an environment variable for one test and restores it after.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Pumps the uploader (game clock now, advanced by step each time) until done() holds; bounded.
template <class Done>
bool PumpUntil(Uploader& uploader, double& now, Done done, double step = 0.0) {
    for (int i = 0; i < 5000; ++i) {
        uploader.Pump(now);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        now += step;
    }
    return false;
}

}  // namespace sf::test
