/*
 * Scales SDL's pointer positions, window pixels for the mouse and fractions for touches, to
 * drawable pixels with y running upwards.
 */
#include "platform/render/input_events.hpp"

namespace sf {

Vec2f WindowPixelToDrawable(float windowX, float windowY, Vec2i windowSize, Vec2i drawableSize) {
    if (windowSize.x <= 0 || windowSize.y <= 0) windowSize = drawableSize;
    if (windowSize.x <= 0 || windowSize.y <= 0) return {};
    float sx = static_cast<float>(drawableSize.x) / static_cast<float>(windowSize.x);
    float sy = static_cast<float>(drawableSize.y) / static_cast<float>(windowSize.y);
    // In a window 100 high with a drawable 200 high, windowY 99 gives (100 - 99 - 0.5) * 2 = 1.
    return {(windowX + 0.5f) * sx, (static_cast<float>(windowSize.y) - windowY - 0.5f) * sy};
}

Vec2f TouchToDrawable(float normX, float normY, Vec2i drawableSize) {
    return {normX * static_cast<float>(drawableSize.x),
            (1.f - normY) * static_cast<float>(drawableSize.y)};
}

}  // namespace sf
