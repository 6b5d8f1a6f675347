// Finds a route through each shipped level: the skilled player of support/search_play.hpp
// searches the level (seed 0, then 1, ... until a search wins), the winning round is played once
// more to check that it wins again, and its input is written as a scripted-input file.
//   route_finder OUT_FOLDER [LEVEL...]
// LEVEL is the number the player sees, which is also the saved level number (1 to 10, all of them
// when none is named); the route of Level N is written as levelN.json and replayed with --level N.
// The level scenario tests replay these files; run this again after changing a level.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "build_id.hpp"
#include "platform/core/log.hpp"
#include "support/search_play.hpp"

int main(int argc, char** argv) {
    using namespace sf;
    using namespace sf::test;
    if (argc < 2) {
        std::fprintf(stderr, "usage: route_finder OUT_FOLDER [LEVEL...]\n");
        return 2;
    }
    Log::SetTerminalEnabled(false);
    setenv("SF_AUDIO", "off", 1);  // sound changes nothing in play, and a run starts three times faster without it
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    std::vector<int> levels;
    for (int i = 2; i < argc; ++i) levels.push_back(std::atoi(argv[i]));
    if (levels.empty())
        for (int l = 1; l <= 10; ++l) levels.push_back(l);
    constexpr std::uint32_t kSearches = 20;
    int failed = 0;
    for (int level : levels) {
        bool found = false;
        for (std::uint32_t seed = 0; seed < kSearches && !found; ++seed) {
            std::string error;
            const SearchOutcome o = SkilledPlay(level, seed, &error);
            if (!error.empty()) {
                std::fprintf(stderr, "level %d: %s\n", level, error.c_str());
                return 2;
            }
            if (o.result != std::string("won")) continue;
            LevelRun run;
            const PlanEnd again = PlayPlan(run, level, o.plan, o.plan.size(), &error);
            for (int i = 0; i < 5 && run.won == 0; ++i) run.Step();  // the win lands at the end of its frame
            if (run.won != 1) {
                std::fprintf(stderr, "level %d: seed %u won, but its round played again ended '%s': the game is not "
                             "deterministic\n", level, seed, again.result);
                return 2;
            }
            const auto file = out / ("level" + std::to_string(level) + ".json");
            run.recorder.origin.build = SF_BUILD_ID;  // a route, like any recording, names its build
            if (!run.recorder.Save(file, &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 2;
            }
            std::printf("level %d: search %u won after %.1f s (%d tries) -> %s\n", level, seed, o.seconds, o.tries,
                        file.string().c_str());
            found = true;
        }
        if (!found) {
            std::printf("level %d: no route found in %u searches\n", level, kSearches);
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
