#pragma once
// Random numbers for the game: one seeded generator for the whole process, so that a scripted
// run with a fixed seed is repeatable.
#include <array>
#include <cstdint>
#include <string>

#include "platform/core/math.hpp"

namespace sf {

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};
    std::string ToString() const;  // 8-4-4-4-12 lower-case hex
    auto operator<=>(const Uuid&) const = default;
};

class Random {
public:
    static void Seed(std::uint64_t seed);
    static std::uint64_t NextU64();
    static float Range(float minInclusive, float maxInclusive);
    static int Range(int minInclusive, int maxExclusive);
    // A point drawn uniformly from inside the unit sphere.
    static Vector3 InsideUnitSphere();
    // A version 4 (random) UUID from the seeded generator (repeatable runs).
    static Uuid Uuid4();
    // A version 4 UUID from the system's entropy source: for identifiers that must differ
    // between runs and machines (analytics event ids).
    static Uuid SystemUuid4();
};

}  // namespace sf
