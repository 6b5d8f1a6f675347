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
//   route from a second after the first tap to the finish, against the bare physics step of
//   the same world. The bare step is measured on a second copy of the level, brought to the same
//   frame by the same route and then left to the physics world alone: before each step every
//   body is put where (and moving as) the played run had it after the step before, and bodies
//   and shapes the played run had removed by then are removed, so both step the same bodies
//   with the same contacts. The ratio compares the time of the same frames: all game frames
//   against all bare steps they held. allocs_per_frame counts the heap allocations of those
//   frames (the budget is zero).
//
// BM_LevelFrames/N: level N played to its finish, headless: the cost of a steady frame and the
//   heap allocations it makes, for every shipped level (the budget is zero).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

// ---- Steady frame of the largest level against the bare physics step ---------------------------

struct BodyState {
    BodyId id;
    bool enabled;
    Vector3 position, velocity;
    float angle, spin;
};

// What the physics worlds held after one fixed step of the played run.
struct StepState {
    std::uint64_t frame;  // the frame the step belonged to
    std::vector<BodyState> bodies[2];
    std::vector<ShapeId> shapes[2];
};

// Every live body and shape id of a world, found by trying ids in order (ids are never reused).
template <class Has>
void LiveIds(int count, Has has, std::vector<std::uint32_t>& out) {
    out.clear();
    for (std::uint32_t id = 1; static_cast<int>(out.size()) < count && id < 1000000; ++id)
        if (has(id)) out.push_back(id);
}

// Records the worlds after every fixed step (it runs after the physics system).
class StepRecorder : public RuntimeSystem {
public:
    explicit StepRecorder(Runtime& rt, const std::uint64_t& frame) : rt_(rt), frame_(frame) {}
    std::vector<StepState> steps;
    void FixedStepPhysics(float) override {
        StepState s;
        s.frame = frame_;
        std::vector<std::uint32_t> ids;
        for (int f = 0; f < 2; ++f) {
            PhysicsWorld& w = WorldOf(rt_, kFamilies[f]);
            LiveIds(w.BodyCount(), [&](std::uint32_t id) { return w.HasBody(id); }, ids);
            for (BodyId id : ids)
                s.bodies[f].push_back({id, w.IsBodyEnabled(id), w.Position(id), w.Velocity(id), w.AngleDegrees(id),
                                       w.AngularVelocityDegrees(id)});
            LiveIds(w.ShapeCount(), [&](std::uint32_t id) { return w.HasShape(id); }, s.shapes[f]);
        }
        steps.push_back(std::move(s));
    }

private:
    Runtime& rt_;
    const std::uint64_t& frame_;
};

struct Recording {
    int level = -1;
    int shapes = 0;
    std::uint64_t firstFrame = 0, endFrame = 0;  // the steady span [firstFrame, endFrame)
    std::vector<StepState> steps;
    std::string error;
};

// Plays a level to its finish, calling `frame(run)` for every frame of the steady span instead
// of stepping it there. Returns false with the reason when the level does not finish.
template <class Frame>
bool Play(test::LevelRun& run, int level, std::uint64_t endFrame, Frame&& frame, std::string* error) {
    if (!run.script.Load(RoutePath(level), error) || !run.Start(level, error)) return false;
    while (run.frame < 90 && run.won == 0) run.Step();  // to a second after the first tap
    while (run.won == 0 && run.frame < (endFrame ? endFrame : 60 * 60)) frame(run);
    if (run.won == 0 && endFrame == 0) {
        *error = "level " + std::to_string(level) + " does not finish on its route";
        return false;
    }
    return true;
}

const Recording& LargestLevel() {
    static Recording rec = [] {
        Recording r;
        Log::SetTerminalEnabled(false);
        for (int level = 1; level <= LevelCount(); ++level) {
            test::LevelRun run;
            std::string error;
            if (!run.Start(level, &error)) continue;
            int shapes = 0;
            for (PhysicsFamily f : kFamilies) shapes += WorldOf(run.rt, f).ShapeCount();
            if (shapes > r.shapes) {
                r.shapes = shapes;
                r.level = level;
            }
        }
        if (r.level < 0) {
            r.error = "no level starts";
            return r;
        }
        test::LevelRun run;
        StepRecorder recorder(run.rt, run.frame);
        run.rt.AddSystem(&recorder);
        bool first = true;
        if (!Play(run, r.level, 0, [&](test::LevelRun& played) {
                if (first) r.firstFrame = played.frame;
                first = false;
                played.Step();
            }, &r.error))
            return r;
        // The frame that saw the win is not steady play (the round ends in it).
        r.endFrame = run.frame - 1;
        r.steps = std::move(recorder.steps);
        return r;
    }();
    return rec;
}

// Puts the bare world where the played run's was after `before`, keeping only what the played
// run still had at `during`. Counts what had to be teleported (a move the physics step alone
// did not make: game code moved the body) and what the bare world lacks (bodies made in play).
void Restore(PhysicsWorld& w, const StepState* before, const StepState& during, int f, int& teleports, int& missing) {
    static std::vector<std::uint32_t> ids;
    LiveIds(w.ShapeCount(), [&](std::uint32_t id) { return w.HasShape(id); }, ids);
    for (ShapeId id : ids)
        if (!std::binary_search(during.shapes[f].begin(), during.shapes[f].end(), id)) w.RemoveShape(id);
    LiveIds(w.BodyCount(), [&](std::uint32_t id) { return w.HasBody(id); }, ids);
    for (BodyId id : ids) {
        const auto it = std::lower_bound(during.bodies[f].begin(), during.bodies[f].end(), id,
                                         [](const BodyState& b, BodyId i) { return b.id < i; });
        if (it == during.bodies[f].end() || it->id != id) w.DestroyBody(id);
    }
    for (const BodyState& b : during.bodies[f])
        if (!w.HasBody(b.id)) ++missing;
    if (!before) return;
    for (const BodyState& b : before->bodies[f]) {
        if (!w.HasBody(b.id)) continue;
        if (w.IsBodyEnabled(b.id) != b.enabled) w.SetBodyEnabled(b.id, b.enabled);
        if (w.Position(b.id) != b.position || w.AngleDegrees(b.id) != b.angle) {
            w.SetTransform(b.id, b.position, b.angle);
            ++teleports;
        }
        if (w.Type(b.id) == BodyType::Static) continue;
        if (w.Velocity(b.id) != b.velocity) w.SetVelocity(b.id, b.velocity);
        if (w.AngularVelocityDegrees(b.id) != b.spin) w.SetAngularVelocityDegrees(b.id, b.spin);
    }
}

void BM_LargestLevelFrame(benchmark::State& state) {
    const Recording& rec = LargestLevel();
    if (!rec.error.empty()) {
        state.SkipWithError(rec.error.c_str());
        return;
    }
    std::size_t firstStep = 0;
    while (firstStep < rec.steps.size() && rec.steps[firstStep].frame < rec.firstFrame) ++firstStep;
    std::size_t endStep = firstStep;
    while (endStep < rec.steps.size() && rec.steps[endStep].frame < rec.endFrame) ++endStep;
    const double frames = static_cast<double>(rec.endFrame - rec.firstFrame);
    const double steps = static_cast<double>(endStep - firstStep);

    double gameSeconds = 0, bareSeconds = 0;
    long long allocations = 0;
    int teleports = 0, missing = 0;
    for (auto _ : state) {
        // The game: every frame of the steady span, timed one by one.
        double game = 0;
        long long allocs = 0;
        {
            test::LevelRun run;
            std::string error;
            const bool ok = Play(run, rec.level, rec.endFrame, [&](test::LevelRun& played) {
                const long long before = bench::Allocations();
                const Clock::time_point t0 = Clock::now();
                played.Step();
                game += Seconds(t0, Clock::now());
                allocs += bench::Allocations() - before;
            }, &error);
            if (!ok || run.frame != rec.endFrame) {
                state.SkipWithError(ok ? "the played run went another way than the recorded one" : error.c_str());
                return;
            }
        }
        // The bare step: the same span, the physics worlds alone.
        double bare = 0;
        {
            test::LevelRun run;
            std::string error;
            const bool ok = Play(run, rec.level, rec.firstFrame, [](test::LevelRun& played) { played.Step(); }, &error);
            if (!ok) {
                state.SkipWithError(error.c_str());
                return;
            }
            const float dt = run.rt.clock().fixedDeltaTime;
            for (std::size_t k = firstStep; k < endStep; ++k) {
                const StepState* before = k > 0 ? &rec.steps[k - 1] : nullptr;
                for (int f = 0; f < 2; ++f) Restore(WorldOf(run.rt, kFamilies[f]), before, rec.steps[k], f, teleports, missing);
                PhysicsWorld& standard = WorldOf(run.rt, PhysicsFamily::Standard);
                PhysicsWorld& flat = WorldOf(run.rt, PhysicsFamily::Flat);
                const Clock::time_point t0 = Clock::now();
                standard.Step(dt);
                flat.Step(dt);
                bare += Seconds(t0, Clock::now());
            }
        }
        state.SetIterationTime(game);
        gameSeconds += game;
        bareSeconds += bare;
        allocations += allocs;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["level"] = rec.level;
    state.counters["shapes"] = rec.shapes;
    state.counters["frames"] = frames;
    state.counters["steps_per_frame"] = steps / frames;
    state.counters["frame_us"] = gameSeconds / n / frames * 1e6;
    state.counters["bare_step_us"] = bareSeconds / n / steps * 1e6;
    state.counters["bare_per_frame_us"] = bareSeconds / n / frames * 1e6;
    state.counters["ratio"] = gameSeconds / bareSeconds;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n / frames;
    state.counters["teleports_per_step"] = teleports / n / steps;
    state.counters["bodies_missing"] = missing / n / steps;
}
BENCHMARK(BM_LargestLevelFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Every shipped level played to its finish: the cost of a steady frame and its heap
// allocations (the budget is zero on every level).
void BM_LevelFrames(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    Log::SetTerminalEnabled(false);
    {
        // One round first, uncounted: what the process keeps for good reaches its size.
        test::LevelRun warm;
        std::string error;
        Play(warm, level, 0, [](test::LevelRun& played) { played.Step(); }, &error);
    }
    double seconds = 0;
    long long allocations = 0, frames = 0;
    for (auto _ : state) {
        test::LevelRun run;
        std::string error;
        const bool ok = Play(run, level, 0, [&](test::LevelRun& played) {
            const long long before = bench::Allocations();
            const Clock::time_point t0 = Clock::now();
            played.Step();
            if (played.won != 0) return;  // the frame that ends the round reports it
            seconds += Seconds(t0, Clock::now());
            allocations += bench::Allocations() - before;
            ++frames;
        }, &error);
        if (!ok) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.SetIterationTime(seconds / static_cast<double>(state.iterations()));
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["frame_us"] = seconds / static_cast<double>(frames) * 1e6;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
    for (int level = 1; level <= sf::LevelCount(); ++level)
        benchmark::RegisterBenchmark("BM_LevelFrames", sf::BM_LevelFrames)
            ->Arg(level)
            ->Iterations(2)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
