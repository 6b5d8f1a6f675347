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

}  // namespace

// Whether a world point lies inside the ground's shape.
bool PitMarks::Contains(const Ground& g, float x, float y) {
    const Collider& c = *g.collider;
    const Vector3 local = c.transform().InverseTransformPoint({x, y, c.transform().position().z}) - c.center;
    if (g.box) return std::fabs(local.x) <= g.box->size.x / 2 && std::fabs(local.y) <= g.box->size.y / 2;
    if (g.polygon) return g.polygon->points.size() >= 3 && InPolygon(g.polygon->points, local.x, local.y);
    if (g.circle) return local.x * local.x + local.y * local.y <= g.circle->radius * g.circle->radius;
    return false;
}

namespace {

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
        if (y >= g.bottom && y <= g.top && Contains(g, x, y)) return true;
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
        Ground g{c, nullptr, nullptr, nullptr, 0, 0, 0, 0};
        // A ground whose sides are not numbers spans no column.
        if (o.layer() == ground && !c->IsTrigger() && Extent(*c, g.left, g.right, g.bottom, g.top) &&
            !std::isnan(g.left) && !std::isnan(g.right)) {
            g.box = dynamic_cast<const BoxCollider*>(c);
            g.polygon = g.box ? nullptr : dynamic_cast<const PolygonCollider*>(c);
            g.circle = g.box || g.polygon ? nullptr : dynamic_cast<const SphereCollider*>(c);
            _ground.push_back(g);
        }
        // A kill zone is a hazard that is not seen: spikes draw themselves.
        if (o.layer() == hazard && c->IsTrigger() && !o.GetComponent<Drawable>()) zones.push_back(c);
    }
    // Left to right, so that a sweep across a kill zone takes each ground in as its column comes.
    std::sort(_ground.begin(), _ground.end(), [](const Ground& a, const Ground& b) { return a.left < b.left; });
    std::vector<Ground> column, lip;
    for (const Collider* zone : zones) {
        float left = 0, right = 0, bottom = 0, top = 0;
        if (!Extent(*zone, left, right, bottom, top)) continue;
        const float probe = top + step / 2;
        float openFrom = 0;
        bool open = false;
        const int columns = static_cast<int>(std::floor((right - left) / step));
        column.clear();
        std::size_t next = 0;  // the first ground, by left side, not taken in yet
        for (int i = 0; i <= columns + 1; ++i) {
            const float x = left + step * (static_cast<float>(i) + 0.5f);
            bool clear = i <= columns;
            // The ground spanning x: what has ended before it goes, what begins at or before it comes.
            std::erase_if(column, [x](const Ground& g) { return !(x <= g.right); });
            for (; next < _ground.size() && _ground[next].left <= x; ++next)
                if (x <= _ground[next].right) column.push_back(_ground[next]);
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
