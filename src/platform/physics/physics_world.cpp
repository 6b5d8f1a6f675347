#include "platform/physics/physics_world.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "platform/core/log.hpp"

// How contact events are made
// ---------------------------
// The world keeps its own sorted list of touching shape pairs (`touching_`). After every engine
// step it reads the engine's contact list, merges the contacts of one shape pair (a capsule is
// three engine fixtures) into one entry, and compares the result with the list from the step
// before: pairs on both lists report Stay, new pairs Enter/Begin, missing pairs Exit/End. A pair
// that began and ended inside one step (possible with continuous collision) is caught from the
// engine's BeginContact callback and reports both in that step.
//
// When a body or shape is destroyed or a body disabled, its touching pairs leave `touching_` at
// once and their Exit/End events wait in `pending_`, with the ids copied, until the next Step
// delivers them. Nothing in an event points at engine or game memory, so dead ids are safe to
// carry; the receiver asks HasShape/HasBody before looking anything up.
//
// Every pair gets a sequence number when it begins touching; events are sorted by kind and then
// by that number, which keeps the order stable from step to step.
//
// Mass: engine fixtures have density 0 so the engine never recomputes mass behind our back; each
// shape remembers its area and rotational inertia at density 1, and the body gets exactly its
// set mass with the centre of mass at the body origin and inertia scaled from its shapes.
//
// Per-step work reuses vectors that only grow, so Step, Events and OverlapCircle allocate
// nothing once the world has reached its usual number of contacts.

namespace sf {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr int kMaxPolygonPoints = b2_maxPolygonVertices;
constexpr float kMinBoxSize = 4.f * b2_linearSlop;  // full width or height
constexpr float kMinCapsuleWidth = 2.f * (b2_polygonRadius + 2.f * b2_linearSlop);
constexpr float kPi = 3.14159265358979323846f;

b2Vec2 ToB2(Vector3 v) { return {v.x, v.y}; }
Vector3 FromB2(b2Vec2 v) { return {v.x, v.y, 0}; }
bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The engine's sums stay finite, and its own checks quiet, only for bounded values: a place
// beyond kMaxReach from the origin, a shape part beyond kMaxShapeSize, or a speed beyond
// kMaxSpeed is refused here with an error instead of being handed to it. Content keeps well
// inside these (docs/content-format.md, "Ranges"); only code, or scales multiplied down a deep
// hierarchy, can come near them.
constexpr float kMaxReach = 1e7f;       // metres
constexpr float kMaxShapeSize = 1e6f;   // metres
constexpr float kMaxSpeed = 1e6f;       // metres (or degrees) per second; impulses per kilogram
bool Within(float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; }
bool Within(Vector3 v, float limit) { return Within(v.x, limit) && Within(v.y, limit); }

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

void Fail(const char* call, const std::string& what) {
    Log::Error(std::string("PhysicsWorld::") + call + ": " + what);
}

void Warn(const char* call, const std::string& what) {
    Log::Warning(std::string("PhysicsWorld::") + call + ": " + what);
}

b2BodyType ToB2(BodyType t) {
    switch (t) {
        case BodyType::Static: return b2_staticBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Dynamic: return b2_dynamicBody;
    }
    return b2_staticBody;
}

BodyType FromB2(b2BodyType t) {
    switch (t) {
        case b2_staticBody: return BodyType::Static;
        case b2_kinematicBody: return BodyType::Kinematic;
        case b2_dynamicBody: return BodyType::Dynamic;
    }
    return BodyType::Static;
}

bool ValidType(BodyType t) {
    return t == BodyType::Static || t == BodyType::Kinematic || t == BodyType::Dynamic;
}

const char* TypeName(BodyType t) {
    switch (t) {
        case BodyType::Static: return "static";
        case BodyType::Kinematic: return "kinematic";
        case BodyType::Dynamic: return "dynamic";
    }
    return "unknown";
}

std::uint64_t PairKey(ShapeId a, ShapeId b) {
    return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint64_t>(b);
}

// Sorts a handful of items in place (stable). The arrays sorted here hold a few points each,
// and unlike std::sort this keeps every index visibly within the first n.
template <class T, class Less>
void SortFew(T* items, int n, Less less) {
    for (int i = 1; i < n; ++i) {
        T item = items[i];
        int j = i;
        for (; j > 0 && less(item, items[j - 1]); --j) items[j] = items[j - 1];
        items[j] = item;
    }
}

// Convex hull of up to kMaxPolygonPoints points (Andrew's monotone chain), counter-clockwise,
// collinear points dropped. Returns the hull size.
int ConvexHull(const b2Vec2* in, int n, b2Vec2* hull) {
    b2Vec2 p[kMaxPolygonPoints];
    std::copy(in, in + n, p);
    SortFew(p, n, [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](b2Vec2 o, b2Vec2 a, b2Vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    b2Vec2 h[2 * kMaxPolygonPoints];
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    int count = std::max(0, k - 1);
    std::copy(h, h + count, hull);
    return count;
}

struct BodyRec;

struct ShapeRec {
    ShapeId id = kNoId;
    BodyRec* body = nullptr;
    ShapeKind kind = ShapeKind::Box;
    int layer = 0;
    bool trigger = false;
    void* user = nullptr;
    std::array<b2Fixture*, 3> fixtures{};
    int fixtureCount = 0;
    float unitMass = 0;     // area: mass at density 1
    float unitInertia = 0;  // rotational inertia about the body origin at density 1
    mutable std::uint32_t queryStamp = 0;
};

struct BodyRec {
    BodyId id = kNoId;
    b2Body* body = nullptr;
    float mass = 1;
    bool gravity = true;
    bool awakeBefore = false;  // awake when the engine's last step began
    void* user = nullptr;
};

BodyRec* BodyOf(b2Body* b) { return reinterpret_cast<BodyRec*>(b->GetUserData().pointer); }

ShapeRec* ShapeOf(b2Fixture* f) { return reinterpret_cast<ShapeRec*>(f->GetUserData().pointer); }

// One touching pair, also used for a staged event (then ev.kind is set).
struct Pair {
    std::uint64_t key = 0;
    std::uint64_t seq = 0;
    bool trigger = false;
    ContactEvent ev;
};

bool KeyLess(const Pair& p, const Pair& q) { return p.key < q.key; }

bool HasKey(const std::vector<Pair>& sorted, std::uint64_t key) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
                               [](const Pair& p, std::uint64_t k) { return p.key < k; });
    return it != sorted.end() && it->key == key;
}

// The pair of one engine contact, with a = the smaller shape id and normals turned to match.
Pair PairFrom(b2Contact* c) {
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    const ShapeRec* sa = ShapeOf(fa);
    const ShapeRec* sb = ShapeOf(fb);
    bool flip = sa->id > sb->id;
    if (flip) std::swap(sa, sb);
    Pair p;
    p.key = PairKey(sa->id, sb->id);
    p.trigger = fa->IsSensor() || fb->IsSensor();
    p.ev.a = sa->id;
    p.ev.b = sb->id;
    p.ev.bodyA = sa->body->id;
    p.ev.bodyB = sb->body->id;
    p.ev.pointCount = 0;
    if (!p.trigger) {
        int n = std::min(c->GetManifold()->pointCount, 2);
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        Vector3 normal = FromB2(flip ? -wm.normal : wm.normal);
        for (int i = 0; i < n; ++i) {
            p.ev.points[i] = {FromB2(wm.points[i]), normal, wm.separations[i]};
        }
        p.ev.pointCount = n;
    }
    return p;
}

// Folds another engine contact of the same shape pair into `into`: the two deepest points stay.
void MergePoints(Pair& into, const Pair& from) {
    ContactPoint all[4];
    int n = 0;
    for (int i = 0; i < into.ev.pointCount; ++i) all[n++] = into.ev.points[i];
    for (int i = 0; i < from.ev.pointCount; ++i) all[n++] = from.ev.points[i];
    SortFew(all, n, [](const ContactPoint& p, const ContactPoint& q) { return p.separation < q.separation; });
    into.ev.pointCount = std::min(n, 2);
    for (int i = 0; i < into.ev.pointCount; ++i) into.ev.points[i] = all[i];
}

class LayerFilter : public b2ContactFilter {
public:
    const CollisionMatrix* matrix = nullptr;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        return matrix->Collides(ShapeOf(a)->layer, ShapeOf(b)->layer);
    }
};

// The broad-phase boxes of a fixture, as the engine's own queries test them (the engine keeps
// them on the fixture, out of the public interface).
struct FixtureProxies : b2Fixture {
    static const b2FixtureProxy* Of(const b2Fixture& f) { return f.*(&FixtureProxies::m_proxies); }
    static int Count(const b2Fixture& f) { return f.*(&FixtureProxies::m_proxyCount); }
};

// Reports the shapes on the masked layers that Hits accepts, each once per query.
class ShapeQuery : public b2QueryCallback {
public:
    std::uint32_t mask = 0;
    std::uint32_t stamp = 0;
    ShapeId* out = nullptr;
    int capacity = 0;
    int count = 0;

    bool ReportFixture(b2Fixture* f) override {
        const ShapeRec* s = ShapeOf(f);
        if (((mask >> s->layer) & 1u) == 0 || s->queryStamp == stamp) return true;
        if (!Hits(f)) return true;
        s->queryStamp = stamp;
        out[count++] = s->id;
        return count < capacity;
    }

protected:
    virtual bool Hits(b2Fixture* f) const = 0;
};

class CircleQuery : public ShapeQuery {
public:
    b2CircleShape circle;
    b2Transform xf;

protected:
    bool Hits(b2Fixture* f) const override {
        return b2TestOverlap(&circle, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform());
    }
};

class PointQuery : public ShapeQuery {
public:
    b2Vec2 point{};

protected:
    bool Hits(b2Fixture* f) const override { return f->TestPoint(point); }
};

// ---- Building shapes -------------------------------------------------------------------------
// AddShape checks what every shape has, builds the engine shapes of the shape's kind in body
// space (each kind its own builder, its own checks with it), and only then stores anything.

// The engine shapes of one shape in body space, and the mass and rotational inertia about the
// body origin they have at density 1. Holds pointers into itself: built in place, never copied.
struct ShapeParts {
    b2PolygonShape polygon;
    b2CircleShape circles[2];
    const b2Shape* parts[3] = {};
    int count = 0;
    float unitMass = 0, unitInertia = 0;

    ShapeParts() = default;
    ShapeParts(const ShapeParts&) = delete;
    ShapeParts& operator=(const ShapeParts&) = delete;

    void Add(const b2Shape& s) { parts[count++] = &s; }
    // Adds the part and the mass it has on its own.
    void AddWithMass(const b2Shape& s) {
        Add(s);
        b2MassData md;
        s.ComputeMass(&md, 1.f);
        unitMass += md.mass;
        unitInertia += md.I;
    }
};

// What every shape has, whatever its kind: a layer, a place on its body, friction and bounce.
bool CheckShapeDef(const char* call, const ShapeDef& def) {
    if (!CollisionMatrix::InRange(def.layer)) {
        Fail(call, "layer " + std::to_string(def.layer) + " is outside 0..31");
        return false;
    }
    if (!Within(def.offset, kMaxShapeSize) || !Within(def.angleDegrees, kMaxReach)) {
        Fail(call, "offset or angle is not finite or beyond " + Num(kMaxShapeSize));
        return false;
    }
    if (!Finite(def.friction) || def.friction < 0 || !Finite(def.restitution) || def.restitution < 0) {
        Fail(call, "friction " + Num(def.friction) + " and restitution " + Num(def.restitution) +
                       " must be 0 or more");
        return false;
    }
    return true;
}

bool BuildBox(const char* call, const ShapeDef& def, b2Vec2 offset, const b2Rot& rot, ShapeParts& out) {
    if (!Within(def.size, kMaxShapeSize) || def.size.x < kMinBoxSize || def.size.y < kMinBoxSize) {
        Fail(call, "box size (" + Num(def.size.x) + ", " + Num(def.size.y) + ") must be from " +
                       Num(kMinBoxSize) + " to " + Num(kMaxShapeSize) + " each way");
        return false;
    }
    out.polygon.SetAsBox(def.size.x / 2, def.size.y / 2, offset, rot.GetAngle());
    out.AddWithMass(out.polygon);
    return true;
}

bool BuildCircle(const char* call, const ShapeDef& def, b2Vec2 offset, ShapeParts& out) {
    if (!Within(def.radius, kMaxShapeSize) || def.radius < b2_linearSlop) {
        Fail(call, "circle radius " + Num(def.radius) + " must be from " + Num(b2_linearSlop) + " to " +
                       Num(kMaxShapeSize));
        return false;
    }
    out.circles[0].m_p = offset;
    out.circles[0].m_radius = def.radius;
    out.AddWithMass(out.circles[0]);
    return true;
}

// Two end circles and, between their centres, a box whose rounded skin lines up with the
// circles' sides. Its mass is the exact capsule's, not the sum of the overlapping parts.
bool BuildCapsule(const char* call, const ShapeDef& def, b2Vec2 offset, const b2Rot& rot, ShapeParts& out) {
    if (!Within(def.size, kMaxShapeSize) || def.size.x < kMinCapsuleWidth || def.size.y < def.size.x) {
        Fail(call, "capsule size (" + Num(def.size.x) + ", " + Num(def.size.y) + ") needs a width of at least " +
                       Num(kMinCapsuleWidth) + " and a height of at least its width");
        return false;
    }
    const float r = def.size.x / 2;
    const float length = def.size.y - def.size.x;  // between the circle centres
    const b2Vec2 axis = b2Mul(rot, b2Vec2(0, length / 2));
    out.circles[0].m_p = offset + axis;
    out.circles[0].m_radius = r;
    out.Add(out.circles[0]);
    if (length > b2_linearSlop) {
        out.circles[1].m_p = offset - axis;
        out.circles[1].m_radius = r;
        out.Add(out.circles[1]);
        out.polygon.SetAsBox(r - b2_polygonRadius, length / 2, offset, rot.GetAngle());
        out.Add(out.polygon);
    }
    const float rectMass = 2 * r * length;
    const float rectI = rectMass * (4 * r * r + length * length) / 12;
    const float halfMass = kPi * r * r / 2;
    const float d = 4 * r / (3 * kPi);  // half-disc centroid from its flat side
    const float halfI = halfMass * (r * r / 2 - d * d + (length / 2 + d) * (length / 2 + d));
    out.unitMass = rectMass + 2 * halfMass;
    out.unitInertia = rectI + 2 * halfI + out.unitMass * b2Dot(offset, offset);
    return true;
}

// The outline's points, checked one by one, in shape space. Returns how many, or -1.
int PolygonPoints(const char* call, const ShapeDef& def, b2Vec2* local) {
    const int n = static_cast<int>(def.points.size());
    if (n < 3 || n > kMaxPolygonPoints) {
        Fail(call, "a polygon needs 3.." + std::to_string(kMaxPolygonPoints) + " points, not " + std::to_string(n));
        return -1;
    }
    for (int i = 0; i < n; ++i) {
        if (!Within(def.points[i], kMaxShapeSize)) {
            Fail(call, "polygon point " + std::to_string(i) + " is not finite or beyond " + Num(kMaxShapeSize));
            return -1;
        }
        local[i] = ToB2(def.points[i]);
    }
    return n;
}

// The hull of the points must enclose a usable area, and every point must lie on it (a point
// inside means a dent).
bool CheckConvexOutline(const char* call, const b2Vec2* local, int n, const b2Vec2* hull, int h) {
    float area = 0;
    for (int i = 0; i < h; ++i) area += b2Cross(hull[i], hull[(i + 1) % h]) / 2;
    bool tooClose = false;
    for (int i = 0; i < h; ++i) {
        if (b2Distance(hull[i], hull[(i + 1) % h]) < 2 * b2_linearSlop) tooClose = true;
    }
    if (h < 3 || area < kMinBoxSize * kMinBoxSize || tooClose) {
        Fail(call, "polygon points enclose no usable area (too small, too close together or all on one line)");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        float inside = b2_maxFloat;
        for (int k = 0; k < h; ++k) {
            b2Vec2 edge = hull[(k + 1) % h] - hull[k];
            inside = std::min(inside, b2Cross(edge, local[i] - hull[k]) / edge.Length());
        }
        if (inside > b2_linearSlop) {
            Fail(call, "polygon is not convex: point " + std::to_string(i) + " (" + Num(local[i].x) + ", " +
                           Num(local[i].y) + ") lies inside the outline");
            return false;
        }
    }
    return true;
}

bool BuildPolygon(const char* call, const ShapeDef& def, b2Vec2 offset, const b2Rot& rot, ShapeParts& out) {
    b2Vec2 local[kMaxPolygonPoints];
    const int n = PolygonPoints(call, def, local);
    if (n < 0) return false;
    b2Vec2 hull[kMaxPolygonPoints];
    const int h = ConvexHull(local, n, hull);
    if (!CheckConvexOutline(call, local, n, hull, h)) return false;
    for (int i = 0; i < h; ++i) hull[i] = offset + b2Mul(rot, hull[i]);
    out.polygon.Set(hull, h);
    out.AddWithMass(out.polygon);
    return true;
}

// The engine shapes of def's kind, in body space.
bool BuildParts(const char* call, const ShapeDef& def, ShapeParts& out) {
    const b2Rot rot(def.angleDegrees * kDegToRad);
    const b2Vec2 offset = ToB2(def.offset);
    switch (def.kind) {
        case ShapeKind::Box: return BuildBox(call, def, offset, rot, out);
        case ShapeKind::Circle: return BuildCircle(call, def, offset, out);
        case ShapeKind::Capsule: return BuildCapsule(call, def, offset, rot, out);
        case ShapeKind::Polygon: return BuildPolygon(call, def, offset, rot, out);
    }
    Fail(call, "unknown shape kind " + std::to_string(static_cast<int>(def.kind)));
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CollisionMatrix

CollisionMatrix::CollisionMatrix() {
    rows_.fill(~0u);
    names_[0] = "Default";
}

void CollisionMatrix::Set(int a, int b, bool collide) {
    if (!InRange(a) || !InRange(b)) {
        Log::Error("CollisionMatrix::Set: layer " + std::to_string(InRange(a) ? b : a) +
                   " is outside 0.." + std::to_string(kLayerCount - 1));
        return;
    }
    if (collide) {
        rows_[a] |= 1u << b;
        rows_[b] |= 1u << a;
    } else {
        rows_[a] &= ~(1u << b);
        rows_[b] &= ~(1u << a);
    }
}

void CollisionMatrix::SetAll(bool collide) { rows_.fill(collide ? ~0u : 0u); }

void CollisionMatrix::SetName(int layer, std::string_view name) {
    if (!InRange(layer)) {
        Log::Error("CollisionMatrix::SetName: layer " + std::to_string(layer) +
                   " is outside 0.." + std::to_string(kLayerCount - 1));
        return;
    }
    names_[layer] = std::string(name);
}

const std::string& CollisionMatrix::Name(int layer) const {
    static const std::string kNone;
    return InRange(layer) ? names_[layer] : kNone;
}

int CollisionMatrix::Find(std::string_view name) const {
    for (int i = 0; i < kLayerCount; ++i) {
        if (names_[i] == name) return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

class BeginRecorder : public b2ContactListener {
public:
    std::vector<Pair>* begun = nullptr;
    bool recording = false;
    void BeginContact(b2Contact* c) override {
        if (recording) begun->push_back(PairFrom(c));
    }
};

struct PhysicsWorld::Impl {
    // The callbacks outlive the engine world, which is declared after them.
    CollisionMatrix matrix;
    LayerFilter filter;
    BeginRecorder recorder;
    b2World world;

    std::unordered_map<BodyId, BodyRec> bodies;
    std::unordered_map<ShapeId, ShapeRec> shapes;
    // The bodies that are not static, in the order they were made, listed again from `bodies`
    // after a body is made, removed or changes type: the only ones a step can move and a moved
    // static body can wake.
    std::vector<b2Body*> moving;
    bool movingStale = false;
    // Set when shapes may pair up anew without the engine knowing (a layer, the matrix or a
    // body's type changed): the pair search the engine runs for a teleport or a new shape
    // is then run before the next step too.
    bool pairsStale = false;
    std::vector<BodyPose> moved;  // the last Step's MovedBodies
    // The broad-phase boxes of those bodies' shapes, each with its body, and a box around them
    // all: made again when a step, a teleport or a change of shapes may have moved them.
    struct MovingBox {
        b2AABB box;
        b2Body* body;
        const ShapeRec* shape;  // whose layer is read when it is looked at
    };
    std::vector<MovingBox> movingBoxes;
    b2AABB movingBounds{};
    bool boxesStale = true;
    BodyId nextBody = 1;
    ShapeId nextShape = 1;
    std::uint64_t nextSeq = 1;
    mutable std::uint32_t queryStamp = 0;
    bool reuseCallbacks = false;
    double engineSeconds = 0;  // inside b2World::Step, summed

    // Checks the caller's room, then reports into it the shapes that q hits inside box.
    int RunQuery(const char* call, ShapeQuery& q, const b2AABB& box, std::uint32_t layerMask,
                 ShapeId* out, int capacity);
    // A fresh mark for the shapes that one query has reported.
    void NextQueryStamp() {
        if (++queryStamp == 0) {  // the stamp wrapped: forget every old mark
            for (auto& [id, s] : shapes) s.queryStamp = 0;
            queryStamp = 1;
        }
    }

    std::vector<Pair> touching;  // sorted by key: pairs touching after the last Step
    std::vector<Pair> current;   // scratch: pairs touching now
    std::vector<Pair> next;      // scratch: the next `touching`
    std::vector<Pair> begun;     // scratch: pairs the engine began during this step
    std::vector<Pair> staged;    // scratch: this step's events before sorting
    std::vector<Pair> pending;   // exits of pairs whose shapes died or were disabled
    std::vector<ContactEvent> events;
    std::vector<ShapeId> deadShapes;  // scratch for DestroyBody

    explicit Impl(Vector3 gravity) : world(ToB2(gravity)) {
        filter.matrix = &matrix;
        recorder.begun = &begun;
        world.SetContactFilter(&filter);
        world.SetContactListener(&recorder);
        bodies.reserve(256);
        shapes.reserve(512);
        moving.reserve(256);
        moved.reserve(256);
        movingBoxes.reserve(512);
        for (auto* v : {&touching, &current, &next, &begun, &staged, &pending}) v->reserve(256);
        events.reserve(256);
        ReserveEngineBuffers();
    }

    // The engine's broad phase keeps a buffer of candidate pairs and one of moved shapes, each
    // grown by doubling when a step needs more, and never shrunk. A step of play that first
    // needs more would allocate, so both are grown here: one body of kReservedPairShapes
    // overlapping shapes is found (its shapes pair with each other in the broad phase; shapes of
    // one body never make a contact) and removed again.
    void ReserveEngineBuffers() {
        constexpr int kReservedPairShapes = 64;  // about 2,000 candidate pairs
        b2BodyDef bd;
        b2Body* b = world.CreateBody(&bd);
        b2CircleShape circle;
        circle.m_radius = 1;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.isSensor = true;
        ShapeRec probe;
        fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&probe);
        for (int i = 0; i < kReservedPairShapes; ++i) b->CreateFixture(&fd);
        const_cast<b2ContactManager&>(world.GetContactManager()).FindNewContacts();
        world.DestroyBody(b);
    }

    BodyRec* FindBody(BodyId id, const char* call) {
        auto it = bodies.find(id);
        if (it == bodies.end()) {
            Fail(call, "no body with id " + std::to_string(id));
            return nullptr;
        }
        return &it->second;
    }
    ShapeRec* FindShape(ShapeId id, const char* call) {
        auto it = shapes.find(id);
        if (it == shapes.end()) {
            Fail(call, "no shape with id " + std::to_string(id));
            return nullptr;
        }
        return &it->second;
    }

    // Gives the body exactly its set mass, centred on the body origin, when it is dynamic.
    void ApplyMass(BodyRec& rec) {
        b2Body* b = rec.body;
        if (b->GetType() != b2_dynamicBody) return;
        float area = 0, inertia = 0;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            const ShapeRec* s = ShapeOf(f);
            if (s->fixtures[0] != f) continue;  // count each shape once
            area += s->unitMass;
            inertia += s->unitInertia;
        }
        b2MassData md;
        md.mass = rec.mass;
        md.center.SetZero();
        md.I = area > 0 ? rec.mass * inertia / area : 0.f;
        b->SetMassData(&md);
    }

    // Makes sure the next step updates the contacts around a body that changed between steps.
    // The engine skips contacts whose bodies are all asleep or static, so when a static body
    // changes, the bodies near it are woken.
    void Touch(b2Body* b) {
        if (b->GetType() != b2_staticBody) {
            b->SetAwake(true);
            return;
        }
        for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
            if (e->other->GetType() != b2_staticBody) e->other->SetAwake(true);
        }
        if (!b->IsEnabled()) return;
        // Every body that is not static and whose broad-phase box overlaps a fixture's box, on a
        // layer that meets the fixture's, is woken: what a query of the broad phase would find
        // that the filter lets pair, looking only at the boxes of the few bodies that can wake
        // (listed once between steps, however many static shapes move) instead of walking the
        // tree of every shape. A body nothing here can touch sleeps on.
        ListMoving();
        if (boxesStale) ListMovingBoxes();
        if (movingBoxes.empty()) return;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            const b2AABB& box = f->GetAABB(0);
            if (!b2TestOverlap(movingBounds, box)) continue;
            const std::uint32_t meets = matrix.Mask(ShapeOf(f)->layer);
            for (const MovingBox& m : movingBoxes)
                if (((meets >> m.shape->layer) & 1u) && b2TestOverlap(m.box, box)) m.body->SetAwake(true);
        }
    }

    void ListMoving() {
        if (!movingStale) return;
        moving.clear();
        for (auto& [id, rec] : bodies)
            if (rec.body->GetType() != b2_staticBody) moving.push_back(rec.body);
        std::sort(moving.begin(), moving.end(),
                  [](b2Body* a, b2Body* b) { return BodyOf(a)->id < BodyOf(b)->id; });
        movingStale = false;
        boxesStale = true;
    }

    void ListMovingBoxes() {
        movingBoxes.clear();
        const b2BroadPhase& broadPhase = world.GetContactManager().m_broadPhase;
        for (b2Body* other : moving) {
            for (const b2Fixture* f = other->GetFixtureList(); f; f = f->GetNext()) {
                const b2FixtureProxy* proxies = FixtureProxies::Of(*f);
                for (int i = 0, n = FixtureProxies::Count(*f); i < n; ++i) {
                    const b2AABB& box = broadPhase.GetFatAABB(proxies[i].proxyId);
                    if (movingBoxes.empty()) {
                        movingBounds = box;
                    } else {
                        movingBounds.Combine(box);
                    }
                    movingBoxes.push_back({box, other, ShapeOf(const_cast<b2Fixture*>(f))});
                }
            }
        }
        boxesStale = false;
    }

    // Moves every touching pair that matches `gone` out of `touching`, its exit waiting for the
    // next Step.
    template <class Pred>
    void DropPairs(Pred gone) {
        auto out = touching.begin();
        for (auto it = touching.begin(); it != touching.end(); ++it) {
            if (gone(it->ev)) {
                Pair e = *it;
                e.ev.kind = e.trigger ? ContactEventKind::TriggerExit : ContactEventKind::CollisionEnd;
                pending.push_back(e);
            } else {
                *out++ = *it;
            }
        }
        touching.erase(out, touching.end());
    }

    void Stage(const Pair& p, ContactEventKind kind) {
        staged.push_back(p);
        staged.back().ev.kind = kind;
    }
    void StageStart(Pair& p) {
        p.seq = nextSeq++;
        Stage(p, p.trigger ? ContactEventKind::TriggerEnter : ContactEventKind::CollisionBegin);
    }
    void StageExit(const Pair& p) {
        Stage(p, p.trigger ? ContactEventKind::TriggerExit : ContactEventKind::CollisionEnd);
    }

    // Stores a shape whose parts were built and checked, and gives its body the new mass.
    ShapeId StoreShape(BodyRec& body, const ShapeDef& def, const ShapeParts& parts);

    void Step(float dt);
};

void PhysicsWorld::Impl::Step(float dt) {
    boxesStale = true;  // the bodies move
    staged.clear();
    begun.clear();

    // Pairs for shapes that were re-layered, or bodies that changed type, since the last step
    // are found now, so this step already sees them. The engine's step itself finds those of
    // teleported bodies, new shapes and enabled bodies first thing.
    if (pairsStale) {
        const_cast<b2ContactManager&>(world.GetContactManager()).FindNewContacts();
        pairsStale = false;
    }
    // Only a body awake at the start or the end of the step can have moved in it: one woken
    // during the step stays awake at least until the engine's time to sleep has passed.
    ListMoving();
    for (b2Body* b : moving) BodyOf(b)->awakeBefore = b->IsAwake();
    recorder.recording = true;
    const auto engineStart = std::chrono::steady_clock::now();
    world.Step(dt, kVelocityIterations, kPositionIterations);
    engineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - engineStart).count();
    recorder.recording = false;
    moved.clear();
    for (b2Body* b : moving) {
        const BodyRec* rec = BodyOf(b);
        if (rec->awakeBefore || b->IsAwake())
            moved.push_back({rec->id, rec->user, FromB2(b->GetPosition()), b->GetAngle() * kRadToDeg});
    }

    current.clear();
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        if (c->IsTouching()) current.push_back(PairFrom(c));
    }
    std::sort(current.begin(), current.end(), KeyLess);
    std::size_t w = 0;
    for (std::size_t r = 0; r < current.size(); ++r) {
        if (w > 0 && current[w - 1].key == current[r].key) {
            MergePoints(current[w - 1], current[r]);
        } else {
            current[w++] = current[r];
        }
    }
    current.resize(w);

    // Compare with the pairs that touched after the last step; both lists are sorted by key.
    next.clear();
    std::size_t i = 0, j = 0;
    while (i < touching.size() || j < current.size()) {
        if (j == current.size() || (i < touching.size() && touching[i].key < current[j].key)) {
            StageExit(touching[i++]);
        } else if (i == touching.size() || current[j].key < touching[i].key) {
            StageStart(current[j]);
            next.push_back(current[j++]);
        } else {
            Pair& now = current[j++];
            const Pair& before = touching[i++];
            if (now.trigger == before.trigger) {
                now.seq = before.seq;
                Stage(now, now.trigger ? ContactEventKind::TriggerStay
                                       : ContactEventKind::CollisionStay);
            } else {
                StageExit(before);
                StageStart(now);
            }
            next.push_back(now);
        }
    }

    // Pairs that began and ended within this step.
    std::sort(begun.begin(), begun.end(), KeyLess);
    auto last = std::unique(begun.begin(), begun.end(),
                            [](const Pair& p, const Pair& q) { return p.key == q.key; });
    for (auto it = begun.begin(); it != last; ++it) {
        if (HasKey(touching, it->key) || HasKey(current, it->key)) continue;
        StageStart(*it);
        StageExit(*it);
    }

    touching.swap(next);

    staged.insert(staged.end(), pending.begin(), pending.end());
    pending.clear();
    std::sort(staged.begin(), staged.end(), [](const Pair& p, const Pair& q) {
        if (p.ev.kind != q.ev.kind) return p.ev.kind < q.ev.kind;
        return p.seq < q.seq;
    });
    events.clear();
    for (const Pair& p : staged) events.push_back(p.ev);
}

PhysicsWorld::PhysicsWorld(Vector3 gravity) {
    if (!Finite(gravity)) {
        Fail("PhysicsWorld", "gravity (" + Num(gravity.x) + ", " + Num(gravity.y) +
                                 ") is not finite; using (0, -9.81)");
        gravity = {0, -9.81f};
    }
    impl_ = std::make_unique<Impl>(gravity);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(Vector3 gravity) {
    if (!Finite(gravity)) {
        Fail("SetGravity", "gravity (" + Num(gravity.x) + ", " + Num(gravity.y) + ") is not finite");
        return;
    }
    impl_->world.SetGravity(ToB2(gravity));
    for (b2Body* b = impl_->world.GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
    }
}

Vector3 PhysicsWorld::Gravity() const { return FromB2(impl_->world.GetGravity()); }

void PhysicsWorld::SetCollisionMatrix(const CollisionMatrix& matrix) {
    Impl& m = *impl_;
    m.matrix = matrix;
    for (b2Body* b = m.world.GetBodyList(); b; b = b->GetNext()) {
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
        if (b->GetType() != b2_staticBody) b->SetAwake(true);
    }
    m.pairsStale = true;
}

const CollisionMatrix& PhysicsWorld::Matrix() const { return impl_->matrix; }

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
    Impl& m = *impl_;
    const char* call = "CreateBody";
    if (!ValidType(def.type)) {
        Fail(call, "unknown body type " + std::to_string(static_cast<int>(def.type)));
        return kNoId;
    }
    if (!Within(def.position, kMaxReach) || !Within(def.angleDegrees, kMaxReach)) {
        Fail(call, "position (" + Num(def.position.x) + ", " + Num(def.position.y) + ") or angle " +
                       Num(def.angleDegrees) + " is not finite or beyond " + Num(kMaxReach));
        return kNoId;
    }
    if (!Within(def.mass, kMaxShapeSize) || def.mass <= 0) {
        Fail(call, "mass " + Num(def.mass) + " must be above 0");
        return kNoId;
    }
    if (!Finite(def.linearDamping) || def.linearDamping < 0 || !Finite(def.angularDamping) ||
        def.angularDamping < 0) {
        Fail(call, "damping (linear " + Num(def.linearDamping) + ", angular " +
                       Num(def.angularDamping) + ") must be 0 or more");
        return kNoId;
    }
    if (m.nextBody == kNoId) {
        Fail(call, "body ids are used up");
        return kNoId;
    }

    b2BodyDef bd;
    bd.type = ToB2(def.type);
    bd.position = ToB2(def.position);
    bd.angle = def.angleDegrees * kDegToRad;
    bd.gravityScale = def.gravity ? 1.f : 0.f;
    bd.fixedRotation = def.fixedRotation;
    bd.linearDamping = def.linearDamping;
    bd.angularDamping = def.angularDamping;
    bd.bullet = def.bullet;

    BodyId id = m.nextBody++;
    BodyRec& rec = m.bodies[id];
    rec.id = id;
    rec.mass = def.mass;
    rec.gravity = def.gravity;
    rec.user = def.user;
    bd.userData.pointer = reinterpret_cast<std::uintptr_t>(&rec);
    rec.body = m.world.CreateBody(&bd);
    m.ApplyMass(rec);
    if (def.type != BodyType::Static) m.movingStale = true;
    m.boxesStale = true;
    return id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& m = *impl_;
    BodyRec* rec = m.FindBody(id, "DestroyBody");
    if (!rec) return;
    m.DropPairs([id](const ContactEvent& e) { return e.bodyA == id || e.bodyB == id; });
    m.deadShapes.clear();
    for (b2Fixture* f = rec->body->GetFixtureList(); f; f = f->GetNext()) {
        const ShapeRec* s = ShapeOf(f);
        if (s->fixtures[0] == f) m.deadShapes.push_back(s->id);
    }
    if (rec->body->GetType() != b2_staticBody) m.movingStale = true;
    m.boxesStale = true;
    m.world.DestroyBody(rec->body);
    for (ShapeId s : m.deadShapes) m.shapes.erase(s);
    m.bodies.erase(id);
}

bool PhysicsWorld::HasBody(BodyId id) const { return impl_->bodies.count(id) != 0; }

ShapeId PhysicsWorld::AddShape(BodyId bodyId, const ShapeDef& def) {
    Impl& m = *impl_;
    const char* call = "AddShape";
    BodyRec* body = m.FindBody(bodyId, call);
    if (!body || !CheckShapeDef(call, def)) return kNoId;
    if (m.nextShape == kNoId) {
        Fail(call, "shape ids are used up");
        return kNoId;
    }
    // The engine shapes are built in body space first; nothing is stored until all are valid.
    ShapeParts parts;
    if (!BuildParts(call, def, parts)) return kNoId;
    return m.StoreShape(*body, def, parts);
}

ShapeId PhysicsWorld::Impl::StoreShape(BodyRec& body, const ShapeDef& def, const ShapeParts& parts) {
    ShapeId id = nextShape++;
    ShapeRec& rec = shapes[id];
    rec.id = id;
    rec.body = &body;
    rec.kind = def.kind;
    rec.layer = def.layer;
    rec.trigger = def.trigger;
    rec.user = def.user;
    rec.unitMass = parts.unitMass;
    rec.unitInertia = parts.unitInertia;

    b2FixtureDef fd;
    fd.friction = def.friction;
    fd.restitution = def.restitution;
    fd.density = 0;  // mass is set per body, see ApplyMass
    fd.isSensor = def.trigger;
    fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&rec);
    // Fixtures go to the front of the body's list; create in reverse so fixtures[0] comes first.
    for (int i = parts.count - 1; i >= 0; --i) {
        fd.shape = parts.parts[i];
        rec.fixtures[i] = body.body->CreateFixture(&fd);
    }
    rec.fixtureCount = parts.count;
    ApplyMass(body);
    boxesStale = true;
    Touch(body.body);
    return id;
}

void PhysicsWorld::RemoveShape(ShapeId id) {
    Impl& m = *impl_;
    ShapeRec* rec = m.FindShape(id, "RemoveShape");
    if (!rec) return;
    m.DropPairs([id](const ContactEvent& e) { return e.a == id || e.b == id; });
    BodyRec* body = rec->body;
    for (int i = 0; i < rec->fixtureCount; ++i) body->body->DestroyFixture(rec->fixtures[i]);
    m.boxesStale = true;
    m.shapes.erase(id);
    m.ApplyMass(*body);
}

bool PhysicsWorld::HasShape(ShapeId id) const { return impl_->shapes.count(id) != 0; }

void PhysicsWorld::SetShapeLayer(ShapeId id, int layer) {
    Impl& m = *impl_;
    ShapeRec* rec = m.FindShape(id, "SetShapeLayer");
    if (!rec) return;
    if (!CollisionMatrix::InRange(layer)) {
        Fail("SetShapeLayer", "layer " + std::to_string(layer) + " is outside 0..31");
        return;
    }
    if (rec->layer == layer) return;
    rec->layer = layer;
    for (int i = 0; i < rec->fixtureCount; ++i) rec->fixtures[i]->Refilter();
    m.pairsStale = true;
    m.Touch(rec->body->body);
}

int PhysicsWorld::ShapeLayer(ShapeId id) const {
    const ShapeRec* rec = impl_->FindShape(id, "ShapeLayer");
    return rec ? rec->layer : 0;
}

void PhysicsWorld::SetShapeTrigger(ShapeId id, bool trigger) {
    Impl& m = *impl_;
    ShapeRec* rec = m.FindShape(id, "SetShapeTrigger");
    if (!rec || rec->trigger == trigger) return;
    rec->trigger = trigger;
    for (int i = 0; i < rec->fixtureCount; ++i) rec->fixtures[i]->SetSensor(trigger);
    m.Touch(rec->body->body);
}

bool PhysicsWorld::IsTrigger(ShapeId id) const {
    const ShapeRec* rec = impl_->FindShape(id, "IsTrigger");
    return rec && rec->trigger;
}

void PhysicsWorld::SetBodyEnabled(BodyId id, bool enabled) {
    Impl& m = *impl_;
    BodyRec* rec = m.FindBody(id, "SetBodyEnabled");
    if (!rec || rec->body->IsEnabled() == enabled) return;
    m.boxesStale = true;
    if (!enabled) {
        m.DropPairs([id](const ContactEvent& e) { return e.bodyA == id || e.bodyB == id; });
        rec->body->SetEnabled(false);
    } else {
        rec->body->SetEnabled(true);
        m.Touch(rec->body);
    }
}

bool PhysicsWorld::IsBodyEnabled(BodyId id) const {
    const BodyRec* rec = impl_->FindBody(id, "IsBodyEnabled");
    return rec && rec->body->IsEnabled();
}

bool PhysicsWorld::IsAwake(BodyId id) const {
    const BodyRec* rec = impl_->FindBody(id, "IsAwake");
    return rec && rec->body->IsAwake();
}

void PhysicsWorld::SetTransform(BodyId id, Vector3 position, float angleDegrees) {
    Impl& m = *impl_;
    BodyRec* rec = m.FindBody(id, "SetTransform");
    if (!rec) return;
    if (!Within(position, kMaxReach) || !Within(angleDegrees, kMaxReach)) {
        Fail("SetTransform", "position (" + Num(position.x) + ", " + Num(position.y) + ") or angle " +
                                 Num(angleDegrees) + " is not finite or beyond " + Num(kMaxReach));
        return;
    }
    rec->body->SetTransform(ToB2(position), angleDegrees * kDegToRad);
    if (rec->body->GetType() != b2_staticBody) m.boxesStale = true;
    m.Touch(rec->body);
}

Vector3 PhysicsWorld::Position(BodyId id) const {
    const BodyRec* rec = impl_->FindBody(id, "Position");
    return rec ? FromB2(rec->body->GetPosition()) : Vector3{};
}

float PhysicsWorld::AngleDegrees(BodyId id) const {
    const BodyRec* rec = impl_->FindBody(id, "AngleDegrees");
    return rec ? rec->body->GetAngle() * kRadToDeg : 0.f;
}

Vector3 PhysicsWorld::Velocity(BodyId id) const {
    const BodyRec* rec = impl_->FindBody(id, "Velocity");
    return rec ? FromB2(rec->body->GetLinearVelocity()) : Vector3{};
}

void PhysicsWorld::SetVelocity(BodyId id, Vector3 velocity) {
    BodyRec* rec = impl_->FindBody(id, "SetVelocity");
    if (!rec) return;
    if (!Within(velocity, kMaxSpeed)) {
        Fail("SetVelocity", "velocity (" + Num(velocity.x) + ", " + Num(velocity.y) +
                                ") is not finite or beyond " + Num(kMaxSpeed));
        return;
    }
    if (rec->body->GetType() == b2_staticBody) {
        Warn("SetVelocity", "body " + std::to_string(id) + " is static and does not move");
        return;
    }
    rec->body->SetLinearVelocity(ToB2(velocity));
}

float PhysicsWorld::AngularVelocityDegrees(BodyId id) const {
    const BodyRec* rec = impl_->FindBody(id, "AngularVelocityDegrees");
    return rec ? rec->body->GetAngularVelocity() * kRadToDeg : 0.f;
}

void PhysicsWorld::SetAngularVelocityDegrees(BodyId id, float degreesPerSecond) {
    BodyRec* rec = impl_->FindBody(id, "SetAngularVelocityDegrees");
    if (!rec) return;
    if (!Within(degreesPerSecond, kMaxSpeed)) {
        Fail("SetAngularVelocityDegrees", "angular velocity " + Num(degreesPerSecond) +
                                              " is not finite or beyond " + Num(kMaxSpeed));
        return;
    }
    if (rec->body->GetType() == b2_staticBody) {
        Warn("SetAngularVelocityDegrees",
             "body " + std::to_string(id) + " is static and does not turn");
        return;
    }
    rec->body->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void PhysicsWorld::AddImpulse(BodyId id, Vector3 impulse) {
    BodyRec* rec = impl_->FindBody(id, "AddImpulse");
    if (!rec) return;
    if (!Within(impulse, kMaxSpeed * rec->mass)) {
        Fail("AddImpulse", "impulse (" + Num(impulse.x) + ", " + Num(impulse.y) +
                               ") is not finite or would pass " + Num(kMaxSpeed) + " m/s");
        return;
    }
    if (rec->body->GetType() != b2_dynamicBody) {
        Warn("AddImpulse", "body " + std::to_string(id) + " is " +
                               TypeName(FromB2(rec->body->GetType())) +
                               "; only dynamic bodies take impulses");
        return;
    }
    rec->body->ApplyLinearImpulseToCenter(ToB2(impulse), true);
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    SetBodyType(id, kinematic ? BodyType::Kinematic : BodyType::Dynamic);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    const BodyRec* rec = impl_->FindBody(id, "IsKinematic");
    return rec && rec->body->GetType() == b2_kinematicBody;
}

void PhysicsWorld::SetBodyType(BodyId id, BodyType type) {
    Impl& m = *impl_;
    BodyRec* rec = m.FindBody(id, "SetBodyType");
    if (!rec) return;
    if (!ValidType(type)) {
        Fail("SetBodyType", "unknown body type " + std::to_string(static_cast<int>(type)));
        return;
    }
    b2Body* b = rec->body;
    if (b->GetType() == ToB2(type)) return;
    // The engine drops the body's contacts here; the pairs that still qualify are found again
    // before the next step, so they carry on as Stay.
    b->SetType(ToB2(type));
    m.movingStale = true;
    m.pairsStale = true;
    m.boxesStale = true;
    if (type == BodyType::Kinematic) {
        b->SetLinearVelocity(b2Vec2_zero);
        b->SetAngularVelocity(0);
    }
    m.ApplyMass(*rec);
    m.Touch(b);
}

BodyType PhysicsWorld::Type(BodyId id) const {
    const BodyRec* rec = impl_->FindBody(id, "Type");
    return rec ? FromB2(rec->body->GetType()) : BodyType::Static;
}

void PhysicsWorld::SetGravityEnabled(BodyId id, bool enabled) {
    BodyRec* rec = impl_->FindBody(id, "SetGravityEnabled");
    if (!rec) return;
    rec->gravity = enabled;
    rec->body->SetGravityScale(enabled ? 1.f : 0.f);
    if (rec->body->GetType() == b2_dynamicBody) rec->body->SetAwake(true);
}

bool PhysicsWorld::GravityEnabled(BodyId id) const {
    const BodyRec* rec = impl_->FindBody(id, "GravityEnabled");
    return rec && rec->gravity;
}

float PhysicsWorld::Mass(BodyId id) const {
    const BodyRec* rec = impl_->FindBody(id, "Mass");
    return rec ? rec->mass : 0.f;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    BodyRec* rec = impl_->FindBody(id, "SetMass");
    if (!rec) return;
    if (!Within(mass, kMaxShapeSize) || mass <= 0) {
        Fail("SetMass", "mass " + Num(mass) + " must be above 0 and at most " + Num(kMaxShapeSize));
        return;
    }
    rec->mass = mass;
    impl_->ApplyMass(*rec);
}

void* PhysicsWorld::BodyUser(BodyId id) const {
    const BodyRec* rec = impl_->FindBody(id, "BodyUser");
    return rec ? rec->user : nullptr;
}

void* PhysicsWorld::ShapeUser(ShapeId id) const {
    const ShapeRec* rec = impl_->FindShape(id, "ShapeUser");
    return rec ? rec->user : nullptr;
}

BodyId PhysicsWorld::ShapeBody(ShapeId id) const {
    const ShapeRec* rec = impl_->FindShape(id, "ShapeBody");
    return rec ? rec->body->id : kNoId;
}

void PhysicsWorld::SetReuseCollisionCallbacks(bool on) { impl_->reuseCallbacks = on; }
bool PhysicsWorld::ReuseCollisionCallbacks() const { return impl_->reuseCallbacks; }

void PhysicsWorld::Step(float dt) {
    if (!Finite(dt) || dt < 0) {
        Fail("Step", "time step " + Num(dt) + " must be 0 or more");
        impl_->events.clear();
        impl_->moved.clear();
        return;
    }
    impl_->Step(dt);
}

std::span<const ContactEvent> PhysicsWorld::Events() const { return impl_->events; }
std::span<const BodyPose> PhysicsWorld::MovedBodies() const { return impl_->moved; }
double PhysicsWorld::EngineStepSeconds() const { return impl_->engineSeconds; }

int PhysicsWorld::Impl::RunQuery(const char* call, ShapeQuery& q, const b2AABB& box,
                                 std::uint32_t layerMask, ShapeId* out, int capacity) {
    if (capacity < 0 || (capacity > 0 && out == nullptr)) {
        Fail(call, "no room for results (capacity " + std::to_string(capacity) + ")");
        return 0;
    }
    if (capacity == 0 || layerMask == 0) return 0;
    NextQueryStamp();
    q.mask = layerMask;
    q.stamp = queryStamp;
    q.out = out;
    q.capacity = capacity;
    world.QueryAABB(&q, box);
    return q.count;
}

int PhysicsWorld::OverlapCircle(Vector3 centre, float radius, std::uint32_t layerMask,
                                ShapeId* out, int capacity) const {
    if (!Within(centre, kMaxReach) || !Within(radius, kMaxReach) || radius <= 0) {
        Fail("OverlapCircle", "centre (" + Num(centre.x) + ", " + Num(centre.y) + ") or radius " +
                                  Num(radius) + " is not usable; the radius must be above 0");
        return 0;
    }
    CircleQuery q;
    q.circle.m_p.SetZero();
    q.circle.m_radius = radius;
    q.xf.Set(ToB2(centre), 0);
    b2AABB box;
    box.lowerBound = ToB2(centre) - b2Vec2(radius, radius);
    box.upperBound = ToB2(centre) + b2Vec2(radius, radius);
    return impl_->RunQuery("OverlapCircle", q, box, layerMask, out, capacity);
}

int PhysicsWorld::OverlapPoint(Vector3 point, std::uint32_t layerMask, ShapeId* out,
                               int capacity) const {
    if (!Within(point, kMaxReach)) {
        Fail("OverlapPoint", "point (" + Num(point.x) + ", " + Num(point.y) + ") is not usable");
        return 0;
    }
    PointQuery q;
    q.point = ToB2(point);
    b2AABB box;
    box.lowerBound = q.point - b2Vec2(b2_epsilon, b2_epsilon);
    box.upperBound = q.point + b2Vec2(b2_epsilon, b2_epsilon);
    return impl_->RunQuery("OverlapPoint", q, box, layerMask, out, capacity);
}

int PhysicsWorld::BodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::ShapeCount() const { return static_cast<int>(impl_->shapes.size()); }

}  // namespace sf
