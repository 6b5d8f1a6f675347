#pragma once
// Numbers shown as text: integers in decimal; floats in general decimal form, so a whole
// number prints as its digits with no decimal point (12 -> "12", 1.5 -> "1.5").
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace sf {

inline std::string FormatGeneral(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Fixed-point with `digits` decimals, rounding half away from zero ("F1": 0.05 -> "0.1").
inline std::string FormatFixed(double v, int digits) {
    double scale = std::pow(10.0, digits);
    double r = std::round(v * scale) / scale;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, r);
    return buf;
}

}  // namespace sf
