// A shipped level's recorded route played beside the ghost of its own win, against the same
// round with no ghost: what the ghost adds to a frame of play (its pose set from the record, its
// six see-through sprites moved) and the heap allocations of the frames of play with it, which
// must stay at zero. The round records its own run either way, so both cases carry that cost.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>
#include <vector>

#include "counting_allocator.hpp"
#include "flow/ghost_manager.hpp"
#include "flow/pref_keys.hpp"
#include "platform/core/log.hpp"
#include "support/level_run.hpp"

namespace sf {
namespace {

// This thread's processor time: the frames of play, without what other programs on the machine
// take from it.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::string Route(int level) { return std::string(SF_ROUTES_DIR) + "/level" + std::to_string(level) + ".json"; }

// The ghost a win of the route leaves (recorded by the game itself in a first, uncounted round).
std::vector<std::uint8_t> GhostOfRoute(int level, std::string* error) {
    test::LevelRun win;
    std::vector<std::uint8_t> bytes;
    if (!win.script.Load(Route(level), error) || !win.Start(level, error)) return bytes;
    while (win.won == 0 && win.frame < 60 * 60) win.Step();
    if (!win.store.GetBytes(PrefKeys::GHOST_PREFIX + std::to_string(level), bytes)) *error = "the win left no ghost";
    return bytes;
}

void BM_RoundBesideGhost(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool withGhost = state.range(1) != 0;
    Log::SetTerminalEnabled(false);
    std::string error;
    const std::vector<std::uint8_t> ghost = GhostOfRoute(level, &error);
    if (ghost.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    long long allocations = 0, frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::LevelRun run;
        if (withGhost) run.store.SetBytes(PrefKeys::GHOST_PREFIX + std::to_string(level), ghost);
        if (!run.script.Load(Route(level), &error) || !run.Start(level, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (withGhost != (GhostManager::Instance && GhostManager::Instance->GhostBody() != nullptr)) {
            state.SkipWithError("the ghost is not drawn as this case wants");
            return;
        }
        state.ResumeTiming();
        // From a second after the first tap to the win, as the full-round benchmark counts.
        while (run.frame < 90 && run.won == 0) run.Step();
        const std::uint64_t first = run.frame;
        const double start = ThreadSeconds();
        while (run.won == 0 && run.frame < 60 * 60) {
            const long long before = bench::Allocations();
            run.Step();
            if (run.won == 0) allocations += bench::Allocations() - before;
        }
        seconds += ThreadSeconds() - start;
        frames += static_cast<long long>(run.frame - first);
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["us_per_frame"] = 1e6 * seconds / static_cast<double>(frames);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
// Level 1 (short, meadow) and Level 9 (long, night); ghost off and on.
BENCHMARK(BM_RoundBesideGhost)
    ->ArgsProduct({{1, 9}, {0, 1}})
    ->ArgNames({"level", "ghost"})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The ghost's own work in a frame of play (its pose read from the record and set on its body),
// apart from the frame around it: to set beside us_per_frame above.
void BM_GhostFrameWork(benchmark::State& state) {
    Log::SetTerminalEnabled(false);
    std::string error;
    const std::vector<std::uint8_t> ghost = GhostOfRoute(9, &error);
    test::LevelRun run;
    run.store.SetBytes(PrefKeys::GHOST_PREFIX + "9", ghost);
    if (ghost.empty() || !run.script.Load(Route(9), &error) || !run.Start(9, &error) || !GhostManager::Instance ||
        !GhostManager::Instance->GhostBody()) {
        state.SkipWithError(error.empty() ? "no ghost drawn" : error.c_str());
        return;
    }
    while (run.frame < 600 && run.won == 0) run.Step();  // in the middle of play
    GhostManager& manager = *GhostManager::Instance;
    const long long before = bench::Allocations();
    for (auto _ : state) manager.LateUpdate();
    state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
}
BENCHMARK(BM_GhostFrameWork)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
