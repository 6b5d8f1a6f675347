// The game's atan2 and acos give the same bits on every processor: each is the float nearest to
// the true angle, which is one value whatever the processor. The reference is the C library's
// long double function (80 or 128 bits, far finer than a float), rounded to float once.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/math.hpp"

namespace sf {
namespace {

// Infinity here is both an input, giving odd multiples of a quarter turn when both arguments are
// infinite, and a value Acos must turn into NaN.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kPi = 3.14159265358979323846f;

// Casting y alone is enough to pick the long double overload, since x is then promoted too; the
// cast back is the one rounding to float.
float NearestAtan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<long double>(y), x)); }

TEST(AngleMath, Atan2KeepsTheSignsZerosAndInfinitiesOfTheUsualOne) {
    // The last two rows have quotients of 1e-60 and 1e60, beyond a float's range either way, yet
    // the angles must still be 0 and kPi / 2.
    struct Case {
        float y, x, angle;
    } cases[] = {
        {0.f, 1.f, 0.f},         {-0.f, 1.f, -0.f},        {0.f, -1.f, kPi},         {-0.f, -1.f, -kPi},
        {0.f, 0.f, 0.f},         {0.f, -0.f, kPi},         {-0.f, -0.f, -kPi},       {1.f, 0.f, kPi / 2},
        {-1.f, 0.f, -kPi / 2},   {1.f, 1.f, kPi / 4},      {-1.f, -1.f, -3 * kPi / 4}, {kInf, kInf, kPi / 4},
        {kInf, -kInf, 3 * kPi / 4}, {-kInf, 2.f, -kPi / 2}, {3.f, kInf, 0.f},        {3.f, -kInf, kPi},
        {1e-30f, 1e30f, 0.f}, {1e30f, 1e-30f, kPi / 2},
    };
    for (const Case& c : cases) {
        const float got = Atan2(c.y, c.x);
        EXPECT_EQ(got, c.angle) << "atan2(" << c.y << ", " << c.x << ")";
        // 0.f == -0.f holds, so the comparison above can't tell the zeros apart; the sign bit
        // does.
        EXPECT_EQ(std::signbit(got), std::signbit(c.angle)) << "atan2(" << c.y << ", " << c.x << ")";
    }
    EXPECT_TRUE(std::isnan(Atan2(std::nanf(""), 1.f)));
    EXPECT_TRUE(std::isnan(Atan2(1.f, std::nanf(""))));
}

TEST(AngleMath, Atan2IsTheNearestFloatAllRoundTheCircleAndAtEveryScale) {
    int off = 0;
    for (int i = 0; i < 100000; ++i) {
        const float turn = static_cast<float>(i) * (6.2831853f / 100000.f) - 3.1415926f;
        const float scale = std::ldexp(1.f, i % 41 - 20);  // 2^-20 to 2^20
        // Stretching y by 0 to 0.6 percent varies the ratio, so the points are not all on a true
        // circle.
        const float y = std::sin(turn) * scale * (1.f + static_cast<float>(i % 7) * 1e-3f), x = std::cos(turn) * scale;
        if (Atan2(y, x) != NearestAtan2(y, x)) {
            ++off;
            ADD_FAILURE() << "atan2(" << y << ", " << x << ") = " << Atan2(y, x) << ", nearest " << NearestAtan2(y, x);
            // Gives up after the sixth miss, so a broken function doesn't flood the log.
            if (off > 5) return;
        }
    }
}

TEST(AngleMath, AcosIsTheNearestFloatFromMinusOneToOne) {
    const struct {
        float x, angle;
    } edges[] = {{1.f, 0.f}, {-1.f, kPi}, {0.f, kPi / 2}};
    for (const auto& e : edges) EXPECT_EQ(Acos(e.x), e.angle) << e.x;
    // 1.0000001f rounds to the next float above 1, so this tries the closest inputs outside the
    // range.
    for (float bad : {1.0000001f, -1.0000001f, kInf, std::nanf("")}) EXPECT_TRUE(std::isnan(Acos(bad))) << bad;
    int off = 0;
    for (int i = 0; i <= 200000 && off <= 5; ++i) {
        // Whole numbers this small are exact in a float, so x is rounded once, by the division: i
        // = 0 gives -1, 100000 gives 0 and 200000 gives 1.
        const float x = static_cast<float>(i - 100000) / 100000.f;
        const float nearest = static_cast<float>(std::acos(static_cast<long double>(x)));
        if (Acos(x) != nearest) {
            ++off;
            ADD_FAILURE() << "acos(" << x << ") = " << Acos(x) << ", nearest " << nearest;
        }
    }
}

}  // namespace
}  // namespace sf
