/*
 * Draws the game's random numbers from one xoshiro256** state reached through Gen(), and builds
 * version 4 UUIDs. A draw advances that shared state, so adding, dropping or reordering one shifts
 * the results after it in a seeded run. SystemUuid4 reads the system's entropy instead and leaves
 * the seeded sequence where it was.
 */
#include "platform/core/random.hpp"

#include <cstdio>
#include <random>

namespace sf {
namespace {

// splitmix64 seeding a xoshiro256** generator: fast, small, and the same on every machine.
struct Generator {
    // Must not be all zero, or Next() would return 0 for good. Reseed mixes four different inputs
    // one to one, so even seed 0 gives four different words.
    std::uint64_t s[4];
    explicit Generator(std::uint64_t seed) { Reseed(seed); }
    void Reseed(std::uint64_t seed) {
        for (auto& word : s) {
            seed += 0x9e3779b97f4a7c15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            word = z ^ (z >> 31);
        }
    }
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t Next() {
        const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
};

Generator& Gen() {
    static Generator gen(0x5eed5eedULL);
    return gen;
}

// Keeps the top 24 bits, which a float holds exactly: the result runs from 0 to 16777215/16777216
// and never reaches 1.
float Unit() { return static_cast<float>(Gen().Next() >> 40) / static_cast<float>(1ULL << 24); }

}  // namespace

void Random::Seed(std::uint64_t seed) { Gen().Reseed(seed); }
std::uint64_t Random::NextU64() { return Gen().Next(); }

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

int Random::Range(int lo, int hi) {
    // An empty or reversed range gives lo and uses up no draw. Otherwise Range(3, 7) on a draw of
    // 10 gives 3 + 10 % 4 = 5.
    if (hi <= lo) return lo;
    return lo + static_cast<int>(Gen().Next() % static_cast<std::uint64_t>(hi - lo));
}

Vector3 Random::InsideUnitSphere() {
    // Rejection sampling keeps the distribution uniform over the ball's volume.
    for (;;) {
        Vector3 p{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (Dot(p, p) <= 1.f) return p;
    }
}

namespace {
Uuid MakeUuid(std::uint64_t a, std::uint64_t b) {
    Uuid id;
    for (int i = 0; i < 8; ++i) {
        id.bytes[i] = static_cast<std::uint8_t>(a >> (8 * i));
        id.bytes[8 + i] = static_cast<std::uint8_t>(b >> (8 * i));
    }
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0f) | 0x40);  // version 4
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return id;
}
}  // namespace

Uuid Random::Uuid4() {
    // Drawn in its own statement because C++ leaves the order of argument evaluation open, and a
    // seeded run must give the same UUID with any compiler.
    std::uint64_t a = Gen().Next();
    return MakeUuid(a, Gen().Next());
}

Uuid Random::SystemUuid4() {
    std::random_device rd;
    auto word = [&] { return (static_cast<std::uint64_t>(rd()) << 32) ^ rd(); };
    std::uint64_t a = word();
    return MakeUuid(a, word());
}

std::string Uuid::ToString() const {
    char buf[37];
    std::snprintf(buf, sizeof buf,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return buf;
}

}  // namespace sf
