#include "scenery/pit_marks.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "flow/level_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/drawing.hpp"
#include "platform/scene/physics.hpp"

namespace sf {

namespace {

bool InPolygon(const std::vector<Vector3>& pts, float x, float y) {
    bool in = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Vector3 &a = pts[i], &b = pts[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Whether a world point lies inside a collider's shape.
bool Contains(const Collider& c, float x, float y) {
    const Vector3 local = c.transform().InverseTransformPoint({x, y, c.transform().position().z}) - c.center;
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c))
        return std::fabs(local.x) <= box->size.x / 2 && std::fabs(local.y) <= box->size.y / 2;
    if (const auto* poly = dynamic_cast<const PolygonCollider*>(&c))
        return poly->points.size() >= 3 && InPolygon(poly->points, local.x, local.y);
    if (const auto* circle = dynamic_cast<const SphereCollider*>(&c))
        return local.x * local.x + local.y * local.y <= circle->radius * circle->radius;
    return false;
}

// The world rectangle a collider covers (its box, its polygon's or its circle's extent).
bool Extent(const Collider& c, float& left, float& right, float& bottom, float& top) {
    std::vector<Vector3> corners;
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        const Vector3 h = box->size / 2;
        corners = {{-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}};
    } else if (const auto* poly = dynamic_cast<const PolygonCollider*>(&c)) {
        corners = poly->points;
    } else if (const auto* circle = dynamic_cast<const SphereCollider*>(&c)) {
        const float r = circle->radius;
        corners = {{-r, -r, 0}, {r, -r, 0}, {r, r, 0}, {-r, r, 0}};
    }
    if (corners.empty()) return false;
    bool first = true;
    for (Vector3 p : corners) {
        const Vector3 w = c.transform().TransformPoint(p + c.center);
        left = first ? w.x : std::min(left, w.x);
        right = first ? w.x : std::max(right, w.x);
        bottom = first ? w.y : std::min(bottom, w.y);
        top = first ? w.y : std::max(top, w.y);
        first = false;
    }
    return true;
}

}  // namespace

// The ground whose extent spans column x: the only ground a point of that column can be in, so
// a column's points are tried against a few colliders instead of every one of the level.
void PitMarks::Column(float x, std::vector<Ground>& out) const {
    out.clear();
    for (const Ground& g : _ground)
        if (x >= g.left && x <= g.right) out.push_back(g);
}

bool PitMarks::Solid(const std::vector<Ground>& column, float x, float y) {
    for (const Ground& g : column)
        if (y >= g.bottom && y <= g.top && Contains(*g.collider, x, y)) return true;
    return false;
}

// The top of the ground above `from` in column x: up from `from`, past any gap under the
// ground, to the first open point above ground.
float PitMarks::LipTop(float x, float from, float to, std::vector<Ground>& column) const {
    Column(x, column);
    float y = from;
    while (y < to && !Solid(column, x, y)) y += step;  // the gap under a floating floor
    while (y < to && Solid(column, x, y)) y += step;
    return y - step / 2;
}

void PitMarks::Start() {
    if (Transform* root = levelManager ? levelManager->RootFor(LevelManager::SavedLevel()) : nullptr) MarkPitsIn(*root);
}

void PitMarks::MarkPitsIn(Transform& level) {
    Transform* root = &level;
    if (!(step > 0)) return;
    const int ground = Layers::NameToLayer("Ground"), hazard = Layers::NameToLayer("Hazard");
    std::vector<Collider*> colliders;
    root->gameObject().GetComponentsInChildren<Collider>(colliders);
    _ground.clear();
    std::vector<Collider*> zones;
    for (Collider* c : colliders) {
        const GameObject& o = c->gameObject();
        Ground g{c, 0, 0, 0, 0};
        if (o.layer() == ground && !c->IsTrigger() && Extent(*c, g.left, g.right, g.bottom, g.top)) _ground.push_back(g);
        // A kill zone is a hazard that is not seen: spikes draw themselves.
        if (o.layer() == hazard && c->IsTrigger() && !o.GetComponent<Drawable>()) zones.push_back(c);
    }
    std::vector<Ground> column, lip;
    for (const Collider* zone : zones) {
        float left = 0, right = 0, bottom = 0, top = 0;
        if (!Extent(*zone, left, right, bottom, top)) continue;
        const float probe = top + step / 2;
        float openFrom = 0;
        bool open = false;
        const int columns = static_cast<int>(std::floor((right - left) / step));
        for (int i = 0; i <= columns + 1; ++i) {
            const float x = left + step * (static_cast<float>(i) + 0.5f);
            bool clear = i <= columns;
            Column(x, column);
            // Only the ground above the kill zone in this column can close it.
            float highest = probe;
            for (const Ground& g : column)
                if (g.top >= probe) highest = std::max(highest, g.top);
            for (float y = probe; clear && y <= std::min(highest, top + height); y += step) clear = !Solid(column, x, y);
            if (clear && !open) {
                open = true;
                openFrom = x - step / 2;
            } else if (!clear && open) {
                open = false;
                const float openTo = x - step / 2;
                if (openTo - openFrom < minWidth) continue;
                Pit pit;
                pit.left = openFrom;
                pit.right = openTo;
                pit.bottom = top;
                pit.leftLip = LipTop(openFrom - step / 2, probe, top + height, lip);
                pit.rightLip = LipTop(openTo + step / 2, probe, top + height, lip);
                _pits.push_back(pit);
            }
        }
    }
    for (const Pit& pit : _pits) Mark(pit);
    _ground.clear();
    _ground.shrink_to_fit();
}

void PitMarks::Mark(const Pit& pit) {
    Transform& parent = transform();
    const float lip = std::max(pit.leftLip, pit.rightLip);
    const float w = pit.right - pit.left;
    Box(parent, (pit.left + pit.right) / 2, (pit.bottom + lip) / 2, w, lip - pit.bottom, shaftColor, -2);
    // Stripes down the wall of each lip, just inside the opening.
    for (int side = 0; side < 2; ++side) {
        const float lipTop = side == 0 ? pit.leftLip : pit.rightLip;
        const float x = side == 0 ? pit.left + stripeWidth / 2 : pit.right - stripeWidth / 2;
        const int count = std::max(1, static_cast<int>(std::lround(stripesDepth / stripe)));
        for (int i = 0; i < count; ++i) {
            const float y = lipTop - stripe * (static_cast<float>(i) + 0.5f);
            if (y < pit.bottom) break;
            Box(parent, x, y, stripeWidth, stripe, i % 2 == 0 ? stripeColor : stripeGap, 2);
        }
    }
}

SF_REGISTER(PitMarks) {
    t.Field("levelManager", &PitMarks::levelManager)
        .Field("step", &PitMarks::step).Range(0.01, 10)
        .Field("minWidth", &PitMarks::minWidth).Range(0, 1000)
        .Field("height", &PitMarks::height).Range(0, 10000)
        .Field("stripe", &PitMarks::stripe).Range(0.01, 100)
        .Field("stripeWidth", &PitMarks::stripeWidth).Range(0.01, 100)
        .Field("stripesDepth", &PitMarks::stripesDepth).Range(0, 1000)
        .Field("shaftColor", &PitMarks::shaftColor)
        .Field("stripeColor", &PitMarks::stripeColor)
        .Field("stripeGap", &PitMarks::stripeGap);
}

}  // namespace sf
