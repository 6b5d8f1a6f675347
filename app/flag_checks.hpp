#pragma once
// Checks for the game's number flags. CLI11's own conversions let through what a number flag
// must refuse: "nan" and "inf" pass a range check (NaN compares false both ways), "-1" becomes
// the largest unsigned value, and a number beyond 64 bits saturates instead of failing. So every
// number flag is checked as text, before CLI11 converts it; a refusal is a CLI11 validation error
// with the usual message ("--dt: ...") and exit code.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace sf::flags {

// The most frames a run may be asked for (--frames, --screenshot): a year and more at 60 a second.
inline constexpr std::int64_t kMaxFrames = std::numeric_limits<std::int32_t>::max();
// The largest side of --screen, in pixels: what a phone's screen reaches (the largest are about
// 3200), so a frame's buffers stay within a phone's memory.
inline constexpr std::int64_t kMaxScreenSide = 4096;

// A whole number in decimal digits (with a leading '-' only when lo < 0), from lo to hi.
inline bool ParseWhole(std::string_view text, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    if (text.empty() || (text.front() == '-' && lo >= 0)) return false;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && at == end && out >= lo && out <= hi;
}

inline CLI::Validator WholeNumber(std::int64_t lo, std::int64_t hi) {
    const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
    return CLI::Validator(
        [lo, hi, range](std::string& text) -> std::string {
            std::int64_t v = 0;
            if (ParseWhole(text, lo, hi, v)) return {};
            return "'" + text + "' is not a whole number from " + range;
        },
        "INT in [" + range + "]");
}

// A whole number from 0 to the largest 64-bit value, in decimal digits.
inline CLI::Validator UnsignedWholeNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::uint64_t v = 0;
            const char* end = text.data() + text.size();
            const auto [at, ec] = std::from_chars(text.data(), end, v);
            if (!text.empty() && ec == std::errc() && at == end) return {};
            return "'" + text + "' is not a whole number from 0 to " +
                   std::to_string(std::numeric_limits<std::uint64_t>::max());
        },
        "UINT in [0 - 2^64-1]");
}

// A finite decimal number from lo to hi: NaN and infinities are refused.
inline CLI::Validator FiniteNumber(double lo, double hi) {
    auto shown = [](double v) {
        std::ostringstream out;
        out << v;
        return out.str();
    };
    const std::string range = shown(lo) + " to " + shown(hi);
    return CLI::Validator(
        [lo, hi, range](std::string& text) -> std::string {
            double v = 0;
            const char* end = text.data() + text.size();
            const auto [at, ec] = std::from_chars(text.data(), end, v);
            if (!text.empty() && ec == std::errc() && at == end && std::isfinite(v) && v >= lo && v <= hi) return {};
            return "'" + text + "' is not a number from " + range;
        },
        "FLOAT in [" + range + "]");
}

}  // namespace sf::flags
