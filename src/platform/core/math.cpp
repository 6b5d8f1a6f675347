#include "platform/core/math.hpp"

#include <limits>

namespace sf {

namespace {

constexpr double kPiD = 3.14159265358979323846;

// atan(x) for 0 <= x <= 1, in double precision from + - * / alone, so that it gives the same bits
// on every processor (the build keeps the compiler from fusing them). x is carried to the nearest
// of the angles k * pi / 12 (k = 0..3), whose tangents are exact square roots, and the rest,
// |t| <= tan(pi / 24) ~ 0.132, is summed from its series (t^25 / 25 < 1e-23).
double AtanUnit(double x) {
    static const double kTan[4] = {0.0, 2.0 - std::sqrt(3.0), 1.0 / std::sqrt(3.0), 1.0};
    // tan(pi/24), tan(3 pi/24), tan(5 pi/24): where the nearest k changes.
    constexpr double kSplit[3] = {0.13165249758739585, 0.41421356237309503, 0.66817863791929888};
    int k = 0;
    while (k < 3 && x > kSplit[k]) ++k;
    const double t = (x - kTan[k]) / (1.0 + x * kTan[k]);
    const double t2 = t * t;
    double sum = 0.0;
    for (int n = 25; n >= 3; n -= 2) sum = (n % 4 == 1 ? 1.0 : -1.0) / n + t2 * sum;  // Horner, from the smallest term
    return k * (kPiD / 12.0) + (t + t * t2 * sum);
}

// atan2 in double precision, with the usual signs, zeros and infinities.
double Atan2D(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
    const double ax = std::fabs(x), ay = std::fabs(y);
    double a;
    if (ay == 0.0) {
        a = 0.0;
    } else if (std::isinf(ax) && std::isinf(ay)) {
        a = kPiD / 4.0;
    } else if (ay > ax) {
        a = kPiD / 2.0 - AtanUnit(ax / ay);
    } else {
        a = AtanUnit(ay / ax);
    }
    if (std::signbit(x)) a = kPiD - a;
    return std::signbit(y) ? -a : a;
}

}  // namespace

// Computed in double and rounded once, so the float is the nearest to the true angle but in the
// rarest of cases, on every processor alike.
float Atan2(float y, float x) { return static_cast<float>(Atan2D(y, x)); }

float Acos(float x) {
    if (!(x >= -1.f && x <= 1.f)) return std::numeric_limits<float>::quiet_NaN();
    const double d = x;
    return static_cast<float>(Atan2D(std::sqrt((1.0 - d) * (1.0 + d)), d));  // 1 - d and 1 + d are exact
}

}  // namespace sf
