// A steady frame of sprites, shapes, cached labels and the overlay makes no C++ heap
// allocation. Every operator new in this test program goes through the counter below.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "render_test_util.hpp"

namespace {
std::atomic<long> gAllocations{0};
}

// The replacements pair malloc with free on purpose; GCC cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace sf::test {
namespace {

const char* kSpriteSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
                         R"(<circle cx="8" cy="8" r="7" fill="#3080ff"/></svg>)";

TEST(HotPath, TheCounterSeesAllocations) {
    long before = gAllocations.load();
    auto* p = new std::vector<int>(100);
    delete p;
    EXPECT_GE(gAllocations.load() - before, 2);
}

TEST(HotPath, ASteadyFrameAllocatesNothing) {
    auto window = MakeHeadless(270, 480);
    ASSERT_NE(window, nullptr);
    Renderer& r = window->renderer();
    ScratchFolder scratch;
    std::string error;
    TextureId sprite = r.LoadTexture(scratch.Write("ball.svg", kSpriteSvg), 2.f, &error);
    ASSERT_NE(sprite, kNoTexture) << error;
    FontId font = r.LoadFont(Renderer::FindDefaultFont(), 18, &error);
    ASSERT_NE(font, kNoFont) << error;
    const std::vector<Vec2f> hexagon = {{0, -10}, {9, -5}, {9, 5}, {0, 10}, {-9, 5}, {-9, -5}};
    std::vector<Vec2f> moved(hexagon.size());
    const char* labels[] = {"Score", "Best 1200", "Level 3", "Paused", "Tap to jump"};
    std::vector<InputEvent> events;
    events.reserve(64);

    auto frame = [&](int n) {
        window->PollEvents(events);
        events.clear();
        r.BeginFrame(Color{0.1f, 0.1f, 0.15f, 1});
        for (int i = 0; i < 300; ++i) {
            float x = static_cast<float>((i * 37 + n) % 270);
            float y = static_cast<float>((i * 53) % 480);
            // Upright sprites only: SDL's software renderer builds temporary surfaces of its
            // own to turn a sprite, which a window's GPU renderer does not.
            r.DrawSprite(sprite, x, y, 24, 24, 0, Color::White(), i % 2 == 0);
            if (i % 10 == 0) r.DrawFilledSprite(sprite, x, y, 24, 24, 0, Color::Green(), 0.6f,
                                                FillDirection::LeftToRight);
        }
        for (int i = 0; i < 50; ++i) {
            for (std::size_t k = 0; k < hexagon.size(); ++k) {
                moved[k] = {hexagon[k].x + static_cast<float>(i * 5), hexagon[k].y + 200};
            }
            r.DrawPolygon(moved, Color{1, 0.5f, 0, 0.8f});
            r.DrawCircle(static_cast<float>(i * 5), 300, 6, Color::Red());
            r.DrawRect(static_cast<float>(i * 5), 100, 4, 30, Color{0, 1, 1, 0.5f});
        }
        for (int i = 0; i < 5; ++i) {
            r.DrawText(font, labels[i], 10, 400.f - 30.f * i, 250, 30, Color::White(),
                       TextAlign::Center);
        }
        window->gui().NewFrame();
        window->gui().Text("debug overlay", Color::Green());
        window->gui().Render();
        r.EndFrame();
    };

    for (int n = 0; n < 5; ++n) frame(n);  // set-up: caches and buffers fill
    const long before = gAllocations.load();
    for (int n = 5; n < 15; ++n) frame(n);
    EXPECT_EQ(gAllocations.load() - before, 0) << "operator new calls during steady frames";
    EXPECT_GT(FindLit(r, Color{0.1f, 0.1f, 0.15f, 1}).count, 1000) << "the frame was drawn";
}

}  // namespace
}  // namespace sf::test
