// One full round of a shipped level, replayed from its recorded route in the headless runtime:
// the heap allocations made by the frames of play (loading the level is not counted) and the
// cost of a frame. The budget is zero allocations per frame. The levels cover the three
// background sets (Levels 1 and 10 the meadow, 5 the dusk, 9 the night), whose parallax layers and
// decorations move every fixed step: `parallax` counts those live in the round.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "counting_allocator.hpp"
#include "platform/core/log.hpp"
#include "scenery/parallax.hpp"
#include "support/level_run.hpp"

namespace sf {
namespace {

void BM_FullRound(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const std::string route = std::string(SF_ROUTES_DIR) + "/level" + std::to_string(level) + ".json";
    Log::SetTerminalEnabled(false);
    long long allocations = 0, frames = 0, parallax = 0;
    {
        // One round first, uncounted: what the process keeps for good (recycled routine frames,
        // scratch lists) reaches its size.
        test::LevelRun warm;
        std::string error;
        if (warm.script.Load(route, &error) && warm.Start(level, &error))
            while (warm.won == 0 && warm.frame < 60 * 60) warm.Step();
    }
    for (auto _ : state) {
        state.PauseTiming();
        test::LevelRun run;
        std::string error;
        if (!run.script.Load(route, &error) || !run.Start(level, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.ResumeTiming();
        // Play up to the finish, counting what the frames of steady play allocate: from a
        // second after the first tap until the round ends (the round's start and end report to
        // analytics, which writes its events out).
        while (run.frame < 90 && run.won == 0) run.Step();
        const std::uint64_t first = run.frame;
        while (run.won == 0 && run.frame < 60 * 60) {
            const long long before = bench::Allocations();
            run.Step();
            if (run.won == 0) allocations += bench::Allocations() - before;
        }
        frames += static_cast<long long>(run.frame - first);
        std::vector<Parallax*> layers;
        std::vector<ParallaxAssets*> decorations;
        run.rt.world().FindComponents(layers);
        run.rt.world().FindComponents(decorations);
        parallax = static_cast<long long>(layers.size() + decorations.size());
        for (int i = 0; i < 60; ++i) run.Step();  // the win panel's count-up
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["allocs_in_play"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["parallax"] = static_cast<double>(parallax);
}
BENCHMARK(BM_FullRound)->Arg(1)->Arg(5)->Arg(9)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
