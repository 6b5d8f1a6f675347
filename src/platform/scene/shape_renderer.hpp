#pragma once
// A flat coloured shape in the world: a box of `size`, a circle of `radius`, or a convex
// polygon through `points` (local coordinates), scaled and turned with the object. Platforms
// are drawn with it.
#include <vector>

#include "platform/scene/drawing.hpp"

namespace sf {

class LoadContext;
class ContentNode;

enum class ShapeKind : std::uint8_t { Box, Circle, Polygon };
void ReadContent(const ContentNode& n, LoadContext& ctx, ShapeKind& out);

class ShapeRenderer : public Drawable {
  public:
    static constexpr std::size_t kMaxPoints = 64;

    ShapeKind shape = ShapeKind::Box;
    Vector3 size{1, 1, 0};
    float radius = 0.5f;
    std::vector<Vector3> points;  // at most kMaxPoints are drawn
    Vector3 offset{};             // local centre of the shape
    Color color = Color::White();

    Bounds WorldBounds() const override;
    void SetUp() override;
    void Draw(DrawContext& ctx) override;
};

}  // namespace sf
