#pragma once
// Machine play of a shipped level, for the level meter, the route finder and the difficulty
// tests: no input but the start tap, one key held before the tap, or seeded random holds of A
// or D between random pauses (with random taps on the boost and lift bars if asked). Run i of a
// mode always plays the same round, so what it finds can be replayed.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "support/level_run.hpp"

namespace sf::test {

// Random play: pauses of 0.1 to 1.2 s, holds of 0.05 to 0.5 s, either key.
class RandomPlayer {
public:
    RandomPlayer(std::uint32_t seed, bool bars) : rng_(seed), bars_(bars) {}
    // The input of the coming frame after the start tap.
    void Step(LevelRun& run) {
        if (tapping_) {
            run.TapUp(tapping_);
            tapping_ = nullptr;
        } else if (bars_ && Chance(1.0 / 45)) {
            tapping_ = Chance(0.5) ? "boostBar" : "liftBar";
            run.TapDown(tapping_);
        }
        if (framesLeft_ > 0) {
            --framesLeft_;
            return;
        }
        if (held_ != Key::Unknown) {
            run.Key(held_, false);
            held_ = Key::Unknown;
            framesLeft_ = Frames(0.1, 1.2);
        } else {
            held_ = Chance(0.5) ? Key::A : Key::D;
            run.Key(held_, true);
            framesLeft_ = Frames(0.05, 0.5);
        }
    }

private:
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    int Frames(double lo, double hi) {
        return static_cast<int>(std::uniform_real_distribution<double>(lo, hi)(rng_) * 60);
    }
    std::mt19937 rng_;
    bool bars_;
    Key held_ = Key::Unknown;
    int framesLeft_ = 0;
    const char* tapping_ = nullptr;
};

constexpr std::uint64_t kTapFrame = 20;
constexpr std::uint64_t kRoundFrames = 60 * 60;

enum class Mode { Idle, Hold, Random, RandomBars };

struct Outcome {
    const char* result = "none";
    double seconds = 0;  // from the start tap to the end of the round
    float x = 0, y = 0;  // where the body was at the end
    float maxX = 0;      // the farthest right it came
};

// Plays one round of `level` in `run` (fresh); run i of a mode is always the same round.
inline Outcome PlayRound(LevelRun& run, int level, Mode mode, int index, std::string* error) {
    if (!run.Start(level, error)) return {};
    RandomPlayer random(static_cast<std::uint32_t>(index) * 2654435761u + 17u, mode == Mode::RandomBars);
    const Key holdKey = index % 2 == 0 ? Key::A : Key::D;
    const std::uint64_t holdFrames = 1 + static_cast<std::uint64_t>(index) / 2;
    std::uint64_t tapFrame = kTapFrame;
    if (mode == Mode::Hold && 2 + holdFrames + 1 > tapFrame) tapFrame = 2 + holdFrames + 1;
    const std::uint64_t end = tapFrame + kRoundFrames;
    float maxX = -1e9f;
    while (run.frame < end && run.won == 0 && run.lost == 0) {
        if (mode == Mode::Hold && run.frame == 2) run.Key(holdKey, true);
        if (mode == Mode::Hold && run.frame == 2 + holdFrames) run.Key(holdKey, false);
        if (run.frame == tapFrame) run.TapDown("tapSurface");
        if (run.frame == tapFrame + 1) run.TapUp("tapSurface");
        if (run.frame > tapFrame + 1 && (mode == Mode::Random || mode == Mode::RandomBars)) random.Step(run);
        run.Step();
        maxX = std::max(maxX, run.Player().transform().position().x);
    }
    Outcome o;
    o.x = run.Player().transform().position().x;
    o.y = run.Player().transform().position().y;
    o.maxX = maxX;
    o.seconds = static_cast<double>(run.frame - tapFrame) * LevelRun::kDt;
    if (run.won) o.result = "won";
    else if (run.lost) o.result = "lost";
    return o;
}

}  // namespace sf::test
