// Plays one shipped level many times with machine input and prints one JSON line per round, for
// scripts/levels, which runs many of these at once and turns the lines into the difficulty table.
//   level_meter LEVEL MODE FIRST COUNT
// MODE is one of:
//   idle        only the start tap
//   hold        one key held before the start tap and nothing after it; run i holds A (i even) or
//               D (i odd) for 1 + i / 2 frames, so runs 0..79 sweep both keys from 1 to 40 frames
//   random      seeded random holds of A or D between random pauses, no bar taps (run i: seed i)
//   randombars  the same with random taps on the boost and lift bars
// Each round lasts until it is won or lost, or 60 s of game time after the start tap.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/core/log.hpp"
#include "support/level_run.hpp"

namespace sf::test {
namespace {

constexpr std::uint64_t kTapFrame = 20;
constexpr std::uint64_t kRoundFrames = 60 * 60;

enum class Mode { Idle, Hold, Random, RandomBars };

struct Outcome {
    const char* result = "none";
    double seconds = 0;  // from the start tap to the end of the round
};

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

Outcome PlayOne(int level, Mode mode, int index, std::string* error) {
    LevelRun run;
    if (!run.Start(level, error)) return {};
    RandomPlayer random(static_cast<std::uint32_t>(index) * 2654435761u + 17u, mode == Mode::RandomBars);
    const Key holdKey = index % 2 == 0 ? Key::A : Key::D;
    const std::uint64_t holdFrames = 1 + static_cast<std::uint64_t>(index) / 2;
    std::uint64_t tapFrame = kTapFrame;
    if (mode == Mode::Hold && 2 + holdFrames + 1 > tapFrame) tapFrame = 2 + holdFrames + 1;
    const std::uint64_t end = tapFrame + kRoundFrames;
    while (run.frame < end && run.won == 0 && run.lost == 0) {
        if (mode == Mode::Hold && run.frame == 2) run.Key(holdKey, true);
        if (mode == Mode::Hold && run.frame == 2 + holdFrames) run.Key(holdKey, false);
        if (run.frame == tapFrame) run.TapDown("tapSurface");
        if (run.frame == tapFrame + 1) run.TapUp("tapSurface");
        if (run.frame > tapFrame + 1 && (mode == Mode::Random || mode == Mode::RandomBars)) random.Step(run);
        run.Step();
    }
    Outcome o;
    o.seconds = static_cast<double>(run.frame - tapFrame) * LevelRun::kDt;
    if (run.won) o.result = "won";
    else if (run.lost) o.result = "lost";
    return o;
}

}  // namespace
}  // namespace sf::test

int main(int argc, char** argv) {
    using namespace sf::test;
    if (argc != 5) {
        std::fprintf(stderr, "usage: level_meter LEVEL idle|hold|random|randombars FIRST COUNT\n");
        return 2;
    }
    const int level = std::atoi(argv[1]);
    const std::string name = argv[2];
    Mode mode;
    if (name == "idle") mode = Mode::Idle;
    else if (name == "hold") mode = Mode::Hold;
    else if (name == "random") mode = Mode::Random;
    else if (name == "randombars") mode = Mode::RandomBars;
    else {
        std::fprintf(stderr, "level_meter: unknown mode '%s'\n", argv[2]);
        return 2;
    }
    const int first = std::atoi(argv[3]), count = std::atoi(argv[4]);
    sf::Log::SetTerminalEnabled(false);
    for (int i = first; i < first + count; ++i) {
        std::string error;
        const Outcome o = PlayOne(level, mode, i, &error);
        if (!error.empty()) {
            std::fprintf(stderr, "level_meter: level %d: %s\n", level, error.c_str());
            return 1;
        }
        std::printf("{\"level\": %d, \"mode\": \"%s\", \"run\": %d, \"result\": \"%s\", \"seconds\": %.3f}\n", level,
                    name.c_str(), i, o.result, o.seconds);
        std::fflush(stdout);
    }
    return 0;
}
