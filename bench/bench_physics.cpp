// The bouncing body in the test level: the cost of a frame with physics, contacts, bounces,
// pooled effects and routines, against the bare physics step of the same bodies, and the heap
// allocations a frame makes (the budget is zero).
#include <benchmark/benchmark.h>

#include <string>

#include "counting_allocator.hpp"
#include "platform/core/game_object.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/physics_system.hpp"
#include "player/player_bounce_manager.hpp"
#include "player/player_manager.hpp"
#include "ui/ui_home_manager.hpp"

namespace sf {
namespace {

bool LoadTestLevel(Runtime& rt) {
    std::string error;
    if (!rt.OpenContent(SF_CONTENT_DIR, &error) || !rt.LoadSceneFile("scenes/test_level.json", &error)) return false;
    rt.Frame(1.f / 60.f);
    auto* player = rt.world().FindComponent<PlayerManager>();
    player->transform().SetPositionAndRotation({-40, 2, 0}, Quaternion::AngleAxis(60, {0, 0, 1}));
    rt.world().FindComponent<UiHomeManager>()->TapToPlay();
    return true;
}

void BM_TestLevelFrame(benchmark::State& state) {
    Runtime rt;
    if (!LoadTestLevel(rt)) {
        state.SkipWithError("cannot load the test level");
        return;
    }
    auto* bounce = rt.world().FindComponent<PlayerBounceManager>();
    std::int64_t frames = 0;
    // Keeps it bouncing in place: turned back and forth, it never leaves the floor.
    auto frame = [&] {
        if (frames % 120 == 60)
            for (int i = 0; i < 33; ++i) bounce->RotateRight();
        if (frames % 120 == 0 && frames)
            for (int i = 0; i < 33; ++i) bounce->RotateLeft();
        rt.Frame(1.f / 60.f);
        ++frames;
    };
    // Warm up: pools, lists and effect parents reach their size.
    for (int i = 0; i < 3600; ++i) frame();
    const long long before = bench::Allocations();
    const std::int64_t start = frames;
    for (auto _ : state) {
        frame();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames - start);
}
BENCHMARK(BM_TestLevelFrame);

// The same bodies, stepped by the physics world alone (no components, no notifications).
void BM_TestLevelBarePhysicsStep(benchmark::State& state) {
    Runtime rt;
    if (!LoadTestLevel(rt)) {
        state.SkipWithError("cannot load the test level");
        return;
    }
    PhysicsWorld& world = rt.FindSystem<PhysicsSystem>()->Scene(PhysicsFamily::Standard).world();
    const long long before = bench::Allocations();
    std::int64_t steps = 0;
    for (auto _ : state) {
        world.Step(0.02f);
        ++steps;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(steps);
}
BENCHMARK(BM_TestLevelBarePhysicsStep);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
