// The cost of drawing a frame (world, UI, overlay) off-screen, of hit-testing the UI under a
// pointer, and of advancing tweens, with the heap allocations each makes per frame (the
// budget is zero once everything is loaded).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "counting_allocator.hpp"
#include "platform/core/game_object.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/render/window.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/drawing.hpp"
#include "platform/scene/event_system.hpp"
#include "platform/scene/overlay.hpp"
#include "platform/scene/particle_emitter.hpp"
#include "platform/scene/shape_renderer.hpp"
#include "platform/scene/sprite_renderer.hpp"
#include "platform/scene/tween.hpp"
#include "platform/scene/ui.hpp"

namespace sf {
namespace {

// Keeps a tween going on its object for as long as the benchmark runs.
class Bobbing : public Component {
  public:
    // Starts a new pair of tweens only once none is left on the object, so they never pile up.
    // Flipping _up first makes the first move +1 and the next -1, so the object keeps returning to
    // its starting height however long the run is. At 1/60 s a frame, 0.25 s is about 15 frames
    // between restarts.
    void Update() override {
        if (Tween::RunningOn(gameObject()) == 0) {
            _up = !_up;
            Tween::Move(transform(), transform().position() + Vector3{0, _up ? 1.f : -1.f, 0},
                        0.25f);
            Tween::PunchScale(transform(), {1.2f, 1.2f, 1}, 0.25f);
        }
    }

  private:
    bool _up = false;
};

// Rewrites a label every frame the way a counter does, and adds an overlay line.
class Counter : public Component {
  public:
    Ref<Text> label;
    // label must be set before the first frame, since it is used here without a check. _n runs 1,
    // 2, 3, 0, so each frame's text differs from the last one.
    void Update() override {
        _n = (_n + 1) % 4;
        static const char* kTexts[] = {"Score 1", "Score 2", "Score 3", "Score 4"};
        label->SetText(kTexts[_n]);
    }
    // The parity of _n flips every frame, also at the wrap from 3 to 0, so the overlay line
    // changes each time too.
    void DrawGui() override {
        Overlay::TextArea(_n % 2 ? "FPS : 60" : "FPS : 59", Color{1, 0.92f, 0.02f, 1});
    }

  private:
    int _n = 0;
};

struct Scene {
    Runtime rt;
    // Declared after rt and so destroyed before it, which is why the destructor detaches the
    // window from the drawing system first.
    std::unique_ptr<Window> window;
    std::filesystem::path svg =
        std::filesystem::temp_directory_path() / "springfoot-bench-sprite.svg";

    explicit Scene(int shapes, int elements) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a sprite is set up from it.
        std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">)"
                           << R"(<circle cx="32" cy="32" r="30" fill="#ffaa00"/></svg>)";
        rt.world().AddScene("bench", "", 0);
        WindowOptions o;
        o.headless = true;
        o.width = 540;
        o.height = 960;
        std::string error;
        window = Window::Create(o, &error);
        if (!window) throw std::runtime_error(error);

        GameObject* cam = rt.world().CreateObject("camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<Camera>();
        for (int i = 0; i < shapes; ++i) {
            GameObject* obj = rt.world().CreateObject("shape");
            // Spreads the shapes without randomness, so each run draws the same picture: x in [-5,
            // 5), y in [-8, 8), z in five layers from 0 to 2. Shape 7 lands at about (-3.1, -7.9,
            // 1).
            obj->transform().SetPosition(
                {std::fmod(i * 1.7f, 10.f) - 5, std::fmod(i * 2.3f, 16.f) - 8, (i % 5) * 0.5f});
            obj->transform().SetRotation(
                Quaternion::AngleAxis(static_cast<float>(i * 13), {0, 0, 1}));
            auto* s = obj->AddComponent<ShapeRenderer>();
            s->shape = i % 3 == 0 ? ShapeKind::Circle : ShapeKind::Box;
            s->color = Color{0.2f + (i % 7) * 0.1f, 0.6f, 0.3f, 1};
            // With 50 shapes, 13 bob and 10 also carry the sprite; every twentieth has both.
            if (i % 4 == 0) obj->AddComponent<Bobbing>();
            if (i % 5 == 0) {
                auto* sprite = obj->AddComponent<SpriteRenderer>();
                sprite->sprite = svg.string();
                sprite->SetUp();
            }
        }
        GameObject* puff = rt.world().CreateObject("puff");
        auto* emitter = puff->AddComponent<ParticleEmitter>();
        emitter->burstCount = 40;
        emitter->lifetime = 0.4f;

        GameObject* canvasObj = rt.world().CreateObject("canvas");
        canvasObj->AddComponent<Canvas>();
        Text* label = nullptr;
        for (int i = 0; i < elements; ++i) {
            GameObject* obj = rt.world().CreateObject("element");
            obj->transform().SetParent(&canvasObj->transform(), false);
            auto* rect = obj->AddComponent<RectTransform>();
            // The same fixed scatter for the UI: element 10 gets x = 970 mod 900 - 450 = -380 and
            // y = 1510 - 850 = 660. Position and size are set before Layout is called.
            rect->anchoredPosition = {std::fmod(i * 97.f, 900.f) - 450,
                                      std::fmod(i * 151.f, 1700.f) - 850, 0};
            rect->sizeDelta = {160, 80};
            rect->Layout();
            auto* image = obj->AddComponent<Image>();
            image->color = Color{0.9f, 0.9f, 0.9f, 0.8f};
            image->fillAmount = i % 2 ? 1.f : 0.6f;
            if (i % 4 == 0) {
                // Overwritten by each later text, so the counter below drives only the last one:
                // element 16 of 20, or 56 of 60. The others keep their text.
                label = obj->AddComponent<Text>();
                label->text = "Level 3";
            }
        }
        if (label) canvasObj->AddComponent<Counter>()->label = label;
        rt.FindSystem<DrawingSystem>()->AttachWindow(window.get());
    }
    ~Scene() {
        rt.FindSystem<DrawingSystem>()->AttachWindow(nullptr);
        std::filesystem::remove(svg);
    }

    // Input is queued before the frame that handles it. Pointer 1 is held for ten frames out of
    // twenty, while pointer 2 goes down on even frames and up on odd ones. Bursts come every 30
    // frames (0.5 s), longer than the 0.4 s lifetime. The whole pattern repeats every 60 frames.
    void Frame(std::int64_t n) {
        // A touch holds a button, another taps, and the puff bursts now and then.
        if (n % 20 == 0) rt.QueueInput({InputEvent::Type::PointerDown, Key::Unknown, 1, 100, 100});
        if (n % 20 == 10) rt.QueueInput({InputEvent::Type::PointerUp, Key::Unknown, 1, 100, 100});
        if (n % 2 == 0) rt.QueueInput({InputEvent::Type::PointerDown, Key::Unknown, 2, 270, 480});
        if (n % 2 == 1) rt.QueueInput({InputEvent::Type::PointerUp, Key::Unknown, 2, 270, 480});
        if (n % 30 == 0)
            rt.world().FindObjectByName("puff")->GetComponent<ParticleEmitter>()->Play();
        rt.Frame(1.f / 60.f);
    }
};

void BM_DrawFrame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::int64_t n = 0;
    // n carries on into the timed loop, so no press loses its release; 240 is a multiple of 60, so
    // timing begins at the start of a pattern.
    for (; n < 240; ++n) scene.Frame(n);  // warm up: lists, caches and pools reach their size
    const long long before = bench::Allocations();
    std::int64_t frames = 0;
    for (auto _ : state) {
        scene.Frame(n++);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_DrawFrame)->Args({50, 20})->Args({300, 60})->Unit(benchmark::kMicrosecond);

void BM_UiHitTest(benchmark::State& state) {
    Scene scene(0, static_cast<int>(state.range(0)));
    // Lets the scene run a few frames first. Pointer 1 goes down at frame 0 and would be released
    // at frame 10, so it is still held during the tests.
    for (std::int64_t n = 0; n < 10; ++n) scene.Frame(n);
    UiEventSystem* events = scene.rt.FindSystem<UiEventSystem>();
    const long long before = bench::Allocations();
    std::int64_t tests = 0;
    float x = 0;
    for (auto _ : state) {
        // Steps of 37 visit all 540 whole columns before repeating, and y stays within the
        // window's height: x = 333 gives y = 999 - 960 = 39.
        x = std::fmod(x + 37.f, 540.f);
        benchmark::DoNotOptimize(events->Raycast(x, std::fmod(x * 3.f, 960.f)));
        ++tests;
    }
    state.counters["allocs_per_test"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(tests);
}
BENCHMARK(BM_UiHitTest)->Arg(20)->Arg(200);

void BM_AdvanceTweens(benchmark::State& state) {
    Runtime rt;
    rt.world().AddScene("bench", "", 0);
    for (int i = 0; i < state.range(0); ++i)
        rt.world().CreateObject("bob")->AddComponent<Bobbing>();
    // One second of frames, about four rounds of tweens, before the allocation count is read.
    for (int i = 0; i < 60; ++i) rt.Frame(1.f / 60.f);
    TweenSystem* tweens = rt.FindSystem<TweenSystem>();
    const long long before = bench::Allocations();
    std::int64_t frames = 0;
    for (auto _ : state) {
        rt.Frame(1.f / 60.f);  // restarts finished tweens in Update, advances all in the late phase
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
    // A snapshot taken after the last frame, not an average over the run.
    state.counters["tweens"] = static_cast<double>(tweens->Running());
}
BENCHMARK(BM_AdvanceTweens)->Arg(10)->Arg(200);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
