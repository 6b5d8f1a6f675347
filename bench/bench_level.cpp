// The shipped levels in the headless runtime, played from the start-up scene as a headless run
// plays them (tests/support/level_run.hpp):
//
// BM_LevelSwitch: from one level to the next, timed from the request to the end of the new
//   level's first frame (the frame the load happens at the end of, then that first frame):
//     0 not_drawn    headless, no frame drawn
//     1 drawn        every frame drawn off-screen at 540 x 960 as a window draws (preloading
//                    included), every level shown before (art is rasterised once per process)
//     2 first_time   a fresh game that has shown one level for a second switches to the next,
//                    as a player meets the second level of a session
//     3 all_dropped  every texture dropped just before the switch (as after a low-memory
//                    warning), so the new level's first frame rasterises all it shows
//
// BM_LargestLevelFrame: a steady frame of the largest shipped level (the one with the most
//   physics shapes once it has started), headless and not drawn, replayed from its recorded
//   route from a second after the first tap to the finish, against its floor: the time spent
//   inside Box2D's own b2World::Step during the same frames of the same process (both physics
//   worlds time their engine call). The route is played five times and each frame counts with
//   the median of its five rounds (a replayed round does the same work frame by frame, so a
//   frame that another process interrupted in one round does not count its wait); ratio = the
//   frames' time / the time inside the engine step in them. allocs_per_frame counts the heap
//   allocations of the whole process in those frames, all rounds (every malloc, calloc, realloc
//   and new from any library and thread; the budget is zero). The frames are headless and not
//   drawn, as a scripted run plays them.
//
// BM_LevelFrames/N: the same for level N played to its finish, for every shipped level, after
//   one uncounted round.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "counting_allocator.hpp"
#include "flow/pref_keys.hpp"
#include "platform/core/log.hpp"
#include "platform/render/window.hpp"
#include "platform/scene/drawing.hpp"
#include "platform/scene/physics_system.hpp"
#include "support/level_run.hpp"

namespace sf {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

std::string RoutePath(int level) {
    return std::string(SF_ROUTES_DIR) + "/level" + std::to_string(level) + ".json";
}

// The shipped levels: those with a recorded route, Level 1 to Level LevelCount().
int LevelCount() {
    int n = 0;
    while (fs::is_regular_file(RoutePath(n + 1))) ++n;
    return n;
}

// The level after `level`, Level 1 again after the last.
int NextLevel(int level, int levels) { return level % levels + 1; }

constexpr PhysicsFamily kFamilies[] = {PhysicsFamily::Standard, PhysicsFamily::Flat};

PhysicsWorld& WorldOf(Runtime& rt, PhysicsFamily f) {
    return rt.FindSystem<PhysicsSystem>()->Scene(f).world();
}

// ---- Level switch ------------------------------------------------------------------------------

enum SwitchMode { kNotDrawn, kDrawn, kFirstTime, kAllDropped };

std::unique_ptr<Window> OffscreenWindow(std::string* error) {
    WindowOptions o;
    o.headless = true;
    o.width = 540;  // as the game's headless frame and its window (half the reference size)
    o.height = 960;
    return Window::Create(o, error);
}

// One switch: the request, the frame at whose end the load happens, the new level's first frame.
void SwitchTo(test::LevelRun& run, int level) {
    run.store.Set(PrefKeys::LEVEL, level);
    run.rt.RequestSceneLoad(level + 1);
    run.Step();
    run.Step();
}

void BM_LevelSwitch(benchmark::State& state) {
    const auto mode = static_cast<SwitchMode>(state.range(0));
    Log::SetTerminalEnabled(false);
    const int levels = LevelCount();
    if (levels < 2) {
        state.SkipWithError("fewer than two levels have routes");
        return;
    }
    std::string error;
    int level = 1;
    if (mode == kFirstTime) {
        // A fresh game each time (its texture cache empty) plays a level's first frame; then the
        // switch to the next level rasterises what that level shows and the first did not.
        for (auto _ : state) {
            state.PauseTiming();
            {
                auto run = std::make_unique<test::LevelRun>();
                std::unique_ptr<Window> window = OffscreenWindow(&error);
                if (!window) {
                    state.SkipWithError(error.c_str());
                    return;
                }
                run->rt.FindSystem<DrawingSystem>()->AttachWindow(window.get());
                run->rt.FindSystem<DrawingSystem>()->SetPreload(true);  // as a window has it
                if (!run->Start(level, &error)) {
                    state.SkipWithError(error.c_str());
                    return;
                }
                for (int i = 0; i < 60; ++i) run->Step();  // a second in the level, at least
                level = NextLevel(level, levels);
                state.ResumeTiming();
                SwitchTo(*run, level);
                state.PauseTiming();
                run->rt.FindSystem<DrawingSystem>()->AttachWindow(nullptr);
                run.reset();
            }
            state.ResumeTiming();
        }
        return;
    }
    test::LevelRun run;
    std::unique_ptr<Window> window;
    if (mode != kNotDrawn) {
        window = OffscreenWindow(&error);
        if (!window) {
            state.SkipWithError(error.c_str());
            return;
        }
        run.rt.FindSystem<DrawingSystem>()->AttachWindow(window.get());
        run.rt.FindSystem<DrawingSystem>()->SetPreload(mode == kDrawn);
    }
    if (!run.Start(level, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < levels; ++i) SwitchTo(run, level = NextLevel(level, levels));  // every level once
    for (auto _ : state) {
        if (mode == kAllDropped) {
            state.PauseTiming();
            window->renderer().DropTextures();
            state.ResumeTiming();
        }
        SwitchTo(run, level = NextLevel(level, levels));
    }
    if (window) {
        state.counters["textures"] = window->renderer().TextureStats().known;
        run.rt.FindSystem<DrawingSystem>()->AttachWindow(nullptr);
    }
}
BENCHMARK(BM_LevelSwitch)
    ->ArgName("not_drawn0_drawn1_first_time2_all_dropped3")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

// ---- Steady frames against the time inside Box2D's step ---------------------------------------

// Seconds spent inside b2World::Step by both physics worlds of the run so far.
double EngineSeconds(test::LevelRun& run) {
    double s = 0;
    for (PhysicsFamily f : kFamilies) s += WorldOf(run.rt, f).EngineStepSeconds();
    return s;
}

// Plays a level to its finish, calling `frame(run)` for every frame from a second after the
// first tap on instead of stepping it there. Returns false with the reason when the level does
// not finish.
template <class Frame>
bool Play(test::LevelRun& run, int level, Frame&& frame, std::string* error) {
    if (!run.script.Load(RoutePath(level), error) || !run.Start(level, error)) return false;
    while (run.frame < 90 && run.won == 0) run.Step();  // to a second after the first tap
    while (run.won == 0 && run.frame < 60 * 60) frame(run);
    if (run.won == 0) {
        *error = "level " + std::to_string(level) + " does not finish on its route";
        return false;
    }
    return true;
}

// The shipped level with the most physics shapes once it has started.
int LargestLevel(int* shapesOut) {
    static int largest = -1, largestShapes = 0;
    if (largest < 0) {
        Log::SetTerminalEnabled(false);
        for (int level = 1; level <= LevelCount(); ++level) {
            test::LevelRun run;
            std::string error;
            if (!run.Start(level, &error)) continue;
            int shapes = 0;
            for (PhysicsFamily f : kFamilies) shapes += WorldOf(run.rt, f).ShapeCount();
            if (shapes > largestShapes) {
                largestShapes = shapes;
                largest = level;
            }
        }
    }
    *shapesOut = largestShapes;
    return largest;
}

// The longest round a route may take, in frames (as Play allows).
constexpr std::size_t kMaxFrames = 60 * 60;

// What the steady frames of a level cost over several rounds of the same route. A replayed
// round does the same work frame by frame, so each frame's cost is the median of its rounds:
// a frame that another process on a busy machine interrupted in one round does not count its
// wait.
struct SteadyFrames {
    // Per round, per steady frame: the whole frame and the time inside b2World::Step in it.
    std::vector<std::vector<double>> seconds, engineSeconds;
    long long allocations = 0;  // heap allocations of the process during those frames, all rounds
    long long frames = 0;       // steady frames, all rounds

    // Room for a round, made before it is played so that playing allocates nothing.
    void NewRound() {
        for (auto* rounds : {&seconds, &engineSeconds}) {
            rounds->emplace_back();
            rounds->back().reserve(kMaxFrames);
        }
    }
    // The median over rounds of frame i's time, summed over the frames every round played.
    static double SumOfMedians(const std::vector<std::vector<double>>& rounds) {
        std::size_t n = kMaxFrames;
        for (const auto& r : rounds) n = std::min(n, r.size());
        double sum = 0;
        std::vector<double> v(rounds.size());
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t k = 0; k < rounds.size(); ++k) v[k] = rounds[k][i];
            std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
            sum += v[v.size() / 2];
        }
        return sum;
    }
    std::size_t CommonFrames() const {
        std::size_t n = kMaxFrames;
        for (const auto& r : seconds) n = std::min(n, r.size());
        return seconds.empty() ? 0 : n;
    }
};

// One round of `level` on its route; every steady frame (from a second after the first tap to
// the frame before the win) is timed on its own, and the engine's share of it read from the
// worlds' own clocks around it.
bool PlayCounted(int level, SteadyFrames& into, std::string* error) {
    test::LevelRun run;
    into.NewRound();
    std::vector<double>& seconds = into.seconds.back();
    std::vector<double>& engineSeconds = into.engineSeconds.back();
    return Play(run, level, [&](test::LevelRun& played) {
        const long long allocsBefore = bench::Allocations();
        const double engineBefore = EngineSeconds(played);
        const Clock::time_point t0 = Clock::now();
        played.Step();
        const double frame = Seconds(t0, Clock::now());
        if (played.won != 0) return;  // the frame that ends the round reports it
        if (seconds.size() < kMaxFrames) {
            seconds.push_back(frame);
            engineSeconds.push_back(EngineSeconds(played) - engineBefore);
        }
        into.allocations += bench::Allocations() - allocsBefore;
        ++into.frames;
    }, error);
}

// The allocation counter sees what C libraries allocate, or its zero means nothing.
bool CounterSeesTheWholeProcess(benchmark::State& state) {
    const long long before = bench::Allocations();
    char* copy = strdup("springfoot");  // glibc allocates this itself
    free(copy);
    if (bench::Allocations() == before) {
        state.SkipWithError("the allocation counter does not see the C library's allocations");
        return false;
    }
    return true;
}

// frame_us and box2d_step_us: a steady frame and the time inside b2World::Step in it, each frame
// the median of its rounds, averaged over the frames; ratio: the one over the other.
void Report(benchmark::State& state, const SteadyFrames& f) {
    const double frames = static_cast<double>(f.CommonFrames());
    const double seconds = SteadyFrames::SumOfMedians(f.seconds);
    const double engineSeconds = SteadyFrames::SumOfMedians(f.engineSeconds);
    state.counters["frames"] = frames;
    state.counters["rounds"] = static_cast<double>(f.seconds.size());
    state.counters["frame_us"] = seconds / frames * 1e6;
    state.counters["box2d_step_us"] = engineSeconds / frames * 1e6;
    state.counters["ratio"] = seconds / engineSeconds;
    state.counters["allocs_per_frame"] = static_cast<double>(f.allocations) / static_cast<double>(f.frames);
}

// BM_LargestLevelFrame: the largest level's steady frame against the time inside
// b2World::Step in the same frames of the same process.
void BM_LargestLevelFrame(benchmark::State& state) {
    if (!CounterSeesTheWholeProcess(state)) return;
    int shapes = 0;
    const int level = LargestLevel(&shapes);
    if (level < 0) {
        state.SkipWithError("no level starts");
        return;
    }
    {
        SteadyFrames warm;  // one round first, uncounted, as for every level
        std::string error;
        PlayCounted(level, warm, &error);
    }
    SteadyFrames f;
    for (auto _ : state) {
        std::string error;
        if (!PlayCounted(level, f, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        double round = 0;
        for (double s : f.seconds.back()) round += s;
        state.SetIterationTime(round);
    }
    state.counters["level"] = level;
    state.counters["shapes"] = shapes;
    Report(state, f);
}
BENCHMARK(BM_LargestLevelFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// BM_LevelFrames/N: level N played to its finish, headless: a steady frame against the time
// inside b2World::Step in it, and the heap allocations of the whole process in play (the budget
// is zero), for every shipped level.
void BM_LevelFrames(benchmark::State& state) {
    if (!CounterSeesTheWholeProcess(state)) return;
    const int level = static_cast<int>(state.range(0));
    Log::SetTerminalEnabled(false);
    {
        // One round first, uncounted: what the process keeps for good reaches its size.
        SteadyFrames warm;
        std::string error;
        PlayCounted(level, warm, &error);
    }
    SteadyFrames f;
    for (auto _ : state) {
        std::string error;
        if (!PlayCounted(level, f, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        double round = 0;
        for (double s : f.seconds.back()) round += s;
        state.SetIterationTime(round);
    }
    Report(state, f);
}

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
    for (int level = 1; level <= sf::LevelCount(); ++level)
        benchmark::RegisterBenchmark("BM_LevelFrames", sf::BM_LevelFrames)
            ->Arg(level)
            ->Iterations(5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
