/*
 * Draws a flat box, circle or polygon and works out the world box around it. Outline turns boxes
 * and polygons into local points, which WorldBounds and Draw then put through the transform.
 * Circles take a separate path in both, since a centre and a radius describe them. SetUp reports
 * unsuitable point counts but leaves the points as they are.
 */
#include "platform/scene/shape_renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene/choice.hpp"

namespace sf {

// The names stand in the same order as the enumerators of ShapeKind; keep the two lists in step.
void ReadContent(const ContentNode& n, LoadContext& ctx, ShapeKind& out) {
    ReadChoice(n, ctx, out, {"Box", "Circle", "Polygon"});
}

namespace {

// The shape's outline in local coordinates; returns the number of points written.
std::size_t Outline(const ShapeRenderer& s, std::array<Vector3, ShapeRenderer::kMaxPoints>& out) {
    switch (s.shape) {
        case ShapeKind::Box: {
            // A size of (2, 1) gives corners at x = -1 and 1, y = -0.5 and 0.5 around the offset,
            // in order round the edge.
            const float hx = s.size.x * 0.5f, hy = s.size.y * 0.5f;
            out[0] = s.offset + Vector3{-hx, -hy, 0};
            out[1] = s.offset + Vector3{hx, -hy, 0};
            out[2] = s.offset + Vector3{hx, hy, 0};
            out[3] = s.offset + Vector3{-hx, hy, 0};
            return 4;
        }
        case ShapeKind::Polygon: {
            // The callers' arrays hold kMaxPoints entries, so a longer list is cut here and not
            // written past the end.
            const std::size_t n = std::min(s.points.size(), ShapeRenderer::kMaxPoints);
            for (std::size_t i = 0; i < n; ++i) out[i] = s.offset + s.points[i];
            return n;
        }
        // No corners to give: both callers deal with circles before they ask for an outline.
        case ShapeKind::Circle:
            return 0;
    }
    return 0;
}

}  // namespace

void ShapeRenderer::SetUp() {
    if (shape != ShapeKind::Polygon) return;
    if (points.size() < 3) {
        Log::Error("shape on '" + gameObject().name() +
                   "': a polygon needs at least 3 points (it has " + std::to_string(points.size()) +
                   "); it is not drawn");
    } else if (points.size() > kMaxPoints) {
        Log::Error("shape on '" + gameObject().name() + "': a polygon has at most " +
                   std::to_string(kMaxPoints) + " points (it has " + std::to_string(points.size()) +
                   "); the rest are not drawn");
    }
}

Bounds ShapeRenderer::WorldBounds() const {
    const Transform& t = transform();
    if (shape == ShapeKind::Circle) {
        const Vector3 s = t.lossyScale();
        // A circle stays round under uneven scale by taking the larger factor: radius 0.5 at scale
        // (2, -3) gives 1.5.
        const float r = radius * std::max(std::fabs(s.x), std::fabs(s.y));
        return {t.TransformPoint(offset), {r, r, 0}};
    }
    std::array<Vector3, kMaxPoints> local;
    const std::size_t n = Outline(*this, local);
    // A polygon without points has no local[0] to start from, so it gets an empty box at the
    // object's position.
    if (n == 0) return {t.position(), {}};
    // Points are transformed before the minimum and maximum are taken, so the box also fits a
    // turned shape.
    Vector3 lo = t.TransformPoint(local[0]), hi = lo;
    for (std::size_t i = 1; i < n; ++i) {
        Vector3 p = t.TransformPoint(local[i]);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

void ShapeRenderer::Draw(DrawContext& ctx) {
    const Transform& t = transform();
    if (shape == ShapeKind::Circle) {
        const Vector3 s = t.lossyScale();
        const Vector3 at = ctx.ToScreen(t.TransformPoint(offset));
        const float r = radius * std::max(std::fabs(s.x), std::fabs(s.y)) * ctx.pixelsPerUnit;
        // The last argument follows the radius in pixels within limits: 10 gives 16, 100 gives 50,
        // 300 gives 96.
        ctx.renderer.DrawCircle(at.x, at.y, r, color, std::clamp(static_cast<int>(r / 2), 16, 96));
        return;
    }
    std::array<Vector3, kMaxPoints> local;
    std::array<Vec2f, kMaxPoints> screen;
    const std::size_t n = Outline(*this, local);
    for (std::size_t i = 0; i < n; ++i) {
        Vector3 p = ctx.ToScreen(t.TransformPoint(local[i]));
        screen[i] = {p.x, p.y};
    }
    ctx.renderer.DrawPolygon(std::span<const Vec2f>(screen.data(), n), color);
}

SF_REGISTER(ShapeRenderer) {
    t.Field("shape", &ShapeRenderer::shape)
        .Field("size", &ShapeRenderer::size).Range(0, content_range::kLengthMax)
        .Field("radius", &ShapeRenderer::radius).Range(0, content_range::kLengthMax)
        .Field("points", &ShapeRenderer::points).Range(-content_range::kLengthMax, content_range::kLengthMax)
        .Field("offset", &ShapeRenderer::offset)
        .Field("color", &ShapeRenderer::color)
        .Field("orderInLayer", &ShapeRenderer::orderInLayer)
        .Field("shader", &ShapeRenderer::material);
}

}  // namespace sf
