#pragma once
// The console log: plain lines, warnings and errors, shown in the terminal and copied to a log
// file. Lines may carry colour mark-up, <color=NAME>...</color> or <color=#RRGGBB>...</color>,
// which the terminal shows as colour and the log file keeps as plain text.
//
// Outside text is never used as a format pattern: every operation takes finished text.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace sf {

// Detail: for the log file only (and a sink), never the terminal: what libraries say about
// themselves, kept for a bug report while the player reads the game's own line.
enum class LogLevel : std::uint8_t { Plain, Warning, Error, Detail };

class Log {
public:
    static void Plain(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Detail(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Copies every later line into this file (appended). An empty path stops the copy.
    // Returns false, and says so on the terminal, when the file cannot be opened.
    static bool SetFile(const std::filesystem::path& path);
    // Silences the terminal copy (tests); the file and the sink still receive lines.
    static void SetTerminalEnabled(bool enabled);
    // Plain lines go to standard output unless this is set: then every line goes to standard
    // error, and standard output is left to what the program prints as its result (a run
    // summary written to "-").
    static void SetPlainToStandardError(bool enabled);
    // A test or tool may watch every line. Pass an empty function to stop.
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static void SetSink(Sink sink);

    // Turns colour mark-up into ANSI terminal colour, or strips it when ansi is false.
    static std::string RenderMarkup(std::string_view text, bool ansi);
};

}  // namespace sf
