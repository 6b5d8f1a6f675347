#pragma once
// Small value types shared by the window, the renderer and the input layer.
// Every position here is in window pixels measured from the BOTTOM-LEFT corner, y up.
#include <cstdint>

namespace sf {

struct Vec2f {
    float x = 0, y = 0;
    constexpr bool operator==(const Vec2f&) const = default;
};

struct Vec2i {
    int x = 0, y = 0;
    constexpr bool operator==(const Vec2i&) const = default;
};

// Handles handed out by the renderer. 0 is never a valid handle.
using TextureId = std::uint32_t;
using FontId = std::uint32_t;
constexpr TextureId kNoTexture = 0;
constexpr FontId kNoFont = 0;

// Horizontal placement of a text line inside its box; the text is always centred vertically.
enum class TextAlign : std::uint8_t { Left, Center, Right };

// Which part of a filled sprite stays visible as the fill amount drops. LeftToRight keeps the
// left part (a health bar that empties toward the left).
enum class FillDirection : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

}  // namespace sf
