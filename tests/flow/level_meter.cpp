// Plays one shipped level many times with machine input and prints one JSON line per round, for
// scripts/levels, which runs many of these at once and turns the lines into the difficulty table.
//   level_meter LEVEL MODE FIRST COUNT
// LEVEL is the saved level number, which is the number the player sees (1 to 10).
// MODE is one of:
//   idle        only the start tap
//   hold        one key held before the start tap and nothing after it; run i holds A (i even) or
//               D (i odd) for 1 + i / 2 frames, so runs 0..79 sweep both keys from 1 to 40 frames
//   random      seeded random holds of A or D between random pauses, no bar taps (run i: seed i)
//   randombars  the same with random taps on the boost and lift bars
//   skilled     the searching player of support/search_play.hpp (run i: seed i); its line adds
//               "tries" (rounds it played) and "triesToWin" (rounds played when it first won)
//   greedy      the player that heads straight for the finish (every run plays the same round)
// Each round lasts until it is won or lost, or 60 s of game time after the start tap.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/log.hpp"
#include "support/machine_play.hpp"
#include "support/search_play.hpp"

int main(int argc, char** argv) {
    using namespace sf::test;
    if (argc != 5) {
        std::fprintf(stderr, "usage: level_meter LEVEL idle|hold|random|randombars|skilled|greedy FIRST COUNT\n");
        return 2;
    }
    const int level = std::atoi(argv[1]);
    const std::string name = argv[2];
    Mode mode = Mode::Idle;
    const bool looksAhead = name == "skilled" || name == "greedy";
    if (name == "idle") mode = Mode::Idle;
    else if (name == "hold") mode = Mode::Hold;
    else if (name == "random") mode = Mode::Random;
    else if (name == "randombars") mode = Mode::RandomBars;
    else if (!looksAhead) {
        std::fprintf(stderr, "level_meter: unknown mode '%s'\n", argv[2]);
        return 2;
    }
    const int first = std::atoi(argv[3]), count = std::atoi(argv[4]);
    sf::Log::SetTerminalEnabled(false);
    setenv("SF_AUDIO", "off", 1);  // sound changes nothing in play, and a run starts three times faster without it
    for (int i = first; i < first + count; ++i) {
        std::string error;
        if (looksAhead) {
            const SearchOutcome o = name == "skilled" ? SkilledPlay(level, static_cast<std::uint32_t>(i), &error)
                                                      : GreedyPlay(level, &error);
            if (!error.empty()) {
                std::fprintf(stderr, "level_meter: level %d: %s\n", level, error.c_str());
                return 1;
            }
            std::printf(
                "{\"level\": %d, \"mode\": \"%s\", \"run\": %d, \"result\": \"%s\", \"seconds\": %.3f, \"x\": %.2f, "
                "\"y\": %.2f, \"tries\": %d, \"triesToWin\": %d}\n",
                level, name.c_str(), i, o.result, o.seconds, o.body.x, o.body.y, o.tries, o.triesToWin);
            std::fflush(stdout);
            continue;
        }
        LevelRun run;
        const Outcome o = PlayRound(run, level, mode, i, &error);
        if (!error.empty()) {
            std::fprintf(stderr, "level_meter: level %d: %s\n", level, error.c_str());
            return 1;
        }
        std::printf(
            "{\"level\": %d, \"mode\": \"%s\", \"run\": %d, \"result\": \"%s\", \"seconds\": %.3f, \"x\": %.2f, "
            "\"y\": %.2f, \"maxX\": %.2f}\n",
            level, name.c_str(), i, o.result, o.seconds, o.x, o.y, o.maxX);
        std::fflush(stdout);
    }
    return 0;
}
