// Finds a route through each shipped level: it plays the level with seeded random keys and bar
// taps (as tests/support/machine_play.hpp plays it) until a round is won, and writes that
// round's input as a scripted-input file.
//   route_finder OUT_FOLDER [LEVEL...]
// LEVEL is the number the player sees, which is also the saved level number (1 to 10, all of them
// when none is named); the route of Level N is written as levelN.json and replayed with --level N.
// The level scenario tests replay these files; run this again after changing a level.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "support/machine_play.hpp"

int main(int argc, char** argv) {
    using namespace sf;
    using namespace sf::test;
    if (argc < 2) {
        std::fprintf(stderr, "usage: route_finder OUT_FOLDER [LEVEL...]\n");
        return 2;
    }
    Log::SetTerminalEnabled(false);
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    std::vector<int> levels;
    for (int i = 2; i < argc; ++i) levels.push_back(std::atoi(argv[i]));
    if (levels.empty())
        for (int l = 1; l <= 10; ++l) levels.push_back(l);
    constexpr int kTries = 2000;
    int failed = 0;
    for (int level : levels) {
        bool found = false;
        for (int seed = 0; seed < kTries && !found; ++seed) {
            LevelRun run;
            std::string error;
            const Outcome o = PlayRound(run, level, Mode::RandomBars, seed, &error);
            if (!error.empty()) {
                std::fprintf(stderr, "level %d: %s\n", level, error.c_str());
                return 2;
            }
            if (run.won != 1) continue;
            const auto file = out / ("level" + std::to_string(level) + ".json");
            if (!run.recorder.Save(file, &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 2;
            }
            std::printf("level %d: seed %d won after %.1f s -> %s\n", level, seed, o.seconds, file.string().c_str());
            found = true;
        }
        if (!found) {
            std::printf("level %d: no route found in %d rounds\n", level, kTries);
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
