// The cost of one headless frame of the runtime with routines, delayed calls and events
// running, and the heap allocations it makes (the budget is zero in steady play).
#include <benchmark/benchmark.h>

#include "counting_allocator.hpp"
#include "platform/core/event.hpp"
#include "platform/runtime/runtime.hpp"

namespace sf {
namespace {

// A busy component: every kind of routine restarts itself, delayed calls are scheduled again
// and again, and an event with a few handlers is raised each frame.
class Busy : public Component {
public:
    Event<int> OnTick;
    int ticks = 0, calls = 0;
    void Start() override {
        for (int i = 0; i < 3; ++i) OnTick.Add(this, [this](int n) { ticks += n; });
        StartRoutine(EveryFrame());
        StartRoutine(EveryEndOfFrame());
        StartRoutine(EveryFixedStep());
        StartRoutine(Blink());
        Invoke<&Busy::Again>(0.05f);
    }
    void Update() override { OnTick.Raise(1); }
    void Again() {
        ++calls;
        Invoke<&Busy::Again>(0.05f);
    }
    Routine EveryFrame() {
        co_await WaitNextFrame{};
        StartRoutine(EveryFrame());  // a fresh instance each time, as game routines do
    }
    Routine EveryEndOfFrame() {
        for (;;) co_await WaitEndOfFrame{};
    }
    Routine EveryFixedStep() {
        for (;;) co_await WaitFixedStep{};
    }
    Routine Blink() {
        for (;;) {
            co_await WaitSeconds{0.1f};
            co_await WaitUntil{[this] { return ticks % 2 == 0; }};
        }
    }
};

void BM_HeadlessFrame(benchmark::State& state) {
    Runtime rt;
    rt.world().AddScene("bench", "", 0);
    for (int i = 0; i < state.range(0); ++i) rt.world().CreateObject("busy")->AddComponent<Busy>();
    for (int i = 0; i < 240; ++i) rt.Frame(1.f / 60.f);  // warm up: pools and lists reach size
    long long before = bench::Allocations();
    std::int64_t frames = 0;
    for (auto _ : state) {
        rt.Frame(1.f / 60.f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
    state.counters["components"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_HeadlessFrame)->Arg(10)->Arg(200);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
