/*
 * Sends each finished log line to up to three places: the terminal with colour mark-up turned into
 * ANSI codes, an appended file with the mark-up stripped, and a sink that gets the text untouched.
 * The four level calls all lead to Write, which reads the settings from one shared state. Write
 * and the setters hold that state's mutex throughout, so lines from different threads don't mix
 * and a setting can't change halfway through a line.
 */
#include "platform/core/log.hpp"

#include <cstdio>
#include <mutex>

namespace sf {
namespace {

struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool terminal = true;
    bool plainToStderr = false;
    Log::Sink sink;
};

// Built on the first call, so logging works even from another file's static initialiser.
LogState& State() {
    static LogState state;
    return state;
}

struct NamedColour {
    std::string_view name;
    const char* ansi;
};

constexpr NamedColour kColours[] = {
    {"black", "\x1b[30m"},  {"red", "\x1b[31m"},    {"green", "\x1b[32m"},
    {"yellow", "\x1b[33m"}, {"blue", "\x1b[34m"},   {"magenta", "\x1b[35m"},
    {"cyan", "\x1b[36m"},   {"white", "\x1b[37m"},  {"grey", "\x1b[90m"},
    {"gray", "\x1b[90m"},   {"orange", "\x1b[38;5;208m"}, {"lime", "\x1b[92m"},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes the ANSI sequence for a colour name or #RRGGBB; unknown names give no colour.
void AppendAnsiColour(std::string& out, std::string_view colour) {
    // All six digits are checked before anything is written, so a bad one leaves no half sequence.
    // "#ff8000" gives 255;128;0; characters after the sixth digit are ignored.
    if (colour.size() >= 7 && colour[0] == '#') {
        int v[6];
        for (int i = 0; i < 6; ++i) {
            v[i] = HexDigit(colour[1 + i]);
            if (v[i] < 0) return;
        }
        out += "\x1b[38;2;" + std::to_string(v[0] * 16 + v[1]) + ";" +
               std::to_string(v[2] * 16 + v[3]) + ";" + std::to_string(v[4] * 16 + v[5]) + "m";
        return;
    }
    for (const auto& c : kColours) {
        if (c.name == colour) {
            out += c.ansi;
            return;
        }
    }
}

}  // namespace

std::string Log::RenderMarkup(std::string_view text, bool ansi) {
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t i = 0;
    while (i < text.size()) {
        // Near the end of the text compare sees fewer than 7 characters and simply doesn't match.
        // A tag with no '>' falls through and is copied as ordinary text.
        if (text.compare(i, 7, "<color=") == 0) {
            std::size_t close = text.find('>', i + 7);
            if (close != std::string_view::npos) {
                if (ansi) AppendAnsiColour(out, text.substr(i + 7, close - i - 7));
                // The tag is dropped even when its colour is unknown or ansi is false.
                i = close + 1;
                continue;
            }
        }
        if (text.compare(i, 8, "</color>") == 0) {
            if (ansi) out += "\x1b[0m";
            i += 8;
            continue;
        }
        out += text[i++];
    }
    return out;
}

void Log::Plain(std::string_view text) { Write(LogLevel::Plain, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::Detail(std::string_view text) { Write(LogLevel::Detail, text); }

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const char* prefix = level == LogLevel::Warning ? "warning: " : level == LogLevel::Error ? "error: " : "";
    if (s.terminal && level != LogLevel::Detail) {
        std::string shown = RenderMarkup(text, true);
        std::FILE* to = level == LogLevel::Plain && !s.plainToStderr ? stdout : stderr;
        const char* colour = level == LogLevel::Warning ? "\x1b[33m" : level == LogLevel::Error ? "\x1b[31m" : "";
        std::fprintf(to, "%s%s%s%s\n", colour, prefix, shown.c_str(), *colour ? "\x1b[0m" : "");
        std::fflush(to);
    }
    if (s.file) {
        std::string plain = RenderMarkup(text, false);
        std::fprintf(s.file, "%s%s\n", prefix, plain.c_str());
        std::fflush(s.file);
    }
    // Runs with the mutex held, so a sink must not call Log: the mutex is not recursive.
    if (s.sink) s.sink(level, text);
}

bool Log::SetFile(const std::filesystem::path& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The old file is closed first, so a failed open leaves no file copy at all.
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    if (!s.file) {
        // Written directly because Log::Warning would lock the mutex already held here.
        std::fprintf(stderr, "warning: cannot open the log file %s; logging to the terminal only\n",
                     path.c_str());
        return false;
    }
    return true;
}

void Log::SetTerminalEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.terminal = enabled;
}

void Log::SetPlainToStandardError(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.plainToStderr = enabled;
}

void Log::SetSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Once the lock is obtained, no Write is still inside the old sink.
    s.sink = std::move(sink);
}

}  // namespace sf
