#pragma once
// Shared helpers for the render tests: headless windows, pixel checks (and the scratch folder of
// support/scratch_folder.hpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/render/window.hpp"
#include "support/scratch_folder.hpp"

namespace sf::test {

inline std::unique_ptr<Window> MakeHeadless(int width, int height) {
    WindowOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    std::string error;
    auto window = Window::Create(options, &error);
    EXPECT_NE(window, nullptr) << error;
    return window;
}

inline bool Near(Color a, Color b, float tolerance = 0.02f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}

inline std::string Describe(Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

// The colour at (x, y from the bottom) of the last finished frame; fails the test if unreadable.
inline Color PixelAt(const Renderer& renderer, int x, int y) {
    Color c{-1, -1, -1, -1};
    EXPECT_TRUE(renderer.ReadPixel(x, y, c)) << "pixel (" << x << ", " << y << ")";
    return c;
}

constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kYellow{1, 1, 0, 1};

// Bounds of the pixels (inclusive, y from the bottom) that differ from `background`.
struct LitBounds {
    int count = 0;
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

inline LitBounds FindLit(const Renderer& renderer, Color background, int x0 = 0, int y0 = 0,
                         int x1 = -1, int y1 = -1) {
    Vec2i size = renderer.OutputSize();
    if (x1 < 0) x1 = size.x;
    if (y1 < 0) y1 = size.y;
    LitBounds b;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Color c;
            if (!renderer.ReadPixel(x, y, c) || Near(c, background, 0.01f)) continue;
            ++b.count;
            b.minX = std::min(b.minX, x);
            b.maxX = std::max(b.maxX, x);
            b.minY = std::min(b.minY, y);
            b.maxY = std::max(b.maxY, y);
        }
    }
    return b;
}

}  // namespace sf::test
