#pragma once
// The game's 2D physics: bodies and their shapes in the x-y plane, contact events after every
// fixed step, and overlap queries. Everything is addressed by small integer ids plus one
// `void* user` pointer per body and per shape; nothing here knows about game objects, and the
// physics engine underneath never shows through this header.
//
// Units are metres, kilograms and seconds; angles are degrees, and a positive angle turns the x
// axis toward the y axis. Points and vectors are sf::Vector3 in the x-y plane: z is ignored on
// the way in and is 0 on the way out.
//
// Ids are never reused: a body or shape id that was destroyed stays dead for the life of the
// world, so an event can never be mistaken for one about a newer object.
//
// Bad input (an unknown id, a non-finite number, a layer outside 0..31, a shape that cannot be
// built) is refused with a logged error that names the call and the value; what was stored
// before stays as it was.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace sf {

using BodyId = std::uint32_t;
using ShapeId = std::uint32_t;
constexpr std::uint32_t kNoId = 0;

enum class BodyType { Static, Kinematic, Dynamic };

struct BodyDef {
    BodyType type = BodyType::Static;
    Vector3 position;
    float angleDegrees = 0;
    bool gravity = true;  // off: gravity scale 0 (only dynamic bodies feel gravity at all)
    bool fixedRotation = false;
    float mass = 1;  // a dynamic body has exactly this mass, whatever its shapes; must be > 0
    float linearDamping = 0, angularDamping = 0.05f;
    bool bullet = false;  // continuous collision against other moving bodies too
    void* user = nullptr;
};

enum class ShapeKind { Box, Circle, Capsule, Polygon };

struct ShapeDef {
    ShapeKind kind = ShapeKind::Box;
    Vector3 offset;  // centre of the shape in body space
    float angleDegrees = 0;  // turn of the shape relative to the body
    Vector3 size{1, 1};  // Box: full width and height. Capsule: full width (= 2 * radius) and
                         // full height along the shape's local y, rounded ends included.
    float radius = 0.5f;  // Circle
    std::vector<Vector3> points;  // Polygon: 3..8 points of a convex outline, shape space
    bool trigger = false;  // senses overlaps, never pushes anything
    int layer = 0;  // 0..31, see CollisionMatrix
    float friction = 0.4f, restitution = 0;
    void* user = nullptr;
};

// Which of the 32 layers collide with which. Symmetric; by default everything collides with
// everything. Layers may carry names for settings and tools; layer 0 starts as "Default".
class CollisionMatrix {
public:
    static constexpr int kLayerCount = 32;

    CollisionMatrix();

    void Set(int a, int b, bool collide);
    bool Collides(int a, int b) const {
        return InRange(a) && InRange(b) && ((rows_[a] >> b) & 1u) != 0;
    }
    // Bit i is set when `layer` collides with layer i; 0 for a layer outside 0..31.
    std::uint32_t Mask(int layer) const { return InRange(layer) ? rows_[layer] : 0u; }
    void SetAll(bool collide);

    void SetName(int layer, std::string_view name);
    const std::string& Name(int layer) const;  // empty for a layer outside 0..31
    int Find(std::string_view name) const;  // the first layer with this name, or -1

    static constexpr bool InRange(int layer) { return layer >= 0 && layer < kLayerCount; }

private:
    std::array<std::uint32_t, kLayerCount> rows_;
    std::array<std::string, kLayerCount> names_;
};

struct ContactPoint {
    Vector3 point;  // world space
    Vector3 normal;  // world space, unit length, from shape a toward shape b
    float separation = 0;  // negative while the shapes overlap
};

enum class ContactEventKind {
    TriggerEnter,
    TriggerStay,
    TriggerExit,
    CollisionBegin,
    CollisionStay,
    CollisionEnd
};

// One pair of shapes changing or keeping touch. `a` is always the shape with the smaller id (the
// older shape) and every normal points from a toward b. For triggers either shape may be the
// trigger, and pointCount is 0. Collision Begin and Stay carry the pair's current contact points
// (1 or 2); End carries the last points the pair had while it still touched.
// bodyA and bodyB name the shapes' bodies, so a receiver can still tell whose shape it was when
// the shape itself is already gone.
struct ContactEvent {
    ContactEventKind kind = ContactEventKind::TriggerEnter;
    ShapeId a = kNoId, b = kNoId;
    BodyId bodyA = kNoId, bodyB = kNoId;
    int pointCount = 0;
    ContactPoint points[2];
};

// A body's place after a step.
struct BodyPose {
    BodyId body = kNoId;
    void* user = nullptr;
    Vector3 position;
    float angleDegrees = 0;
};

// The world. Neither copyable nor movable (hold it by unique_ptr to pass it around); all calls
// from one thread.
//
// Contact rules kept from the engine underneath: two shapes meet only when at least one of
// their bodies is dynamic (static and kinematic shapes, triggers included, never sense each
// other), and shapes of the same body never meet. A pair where either shape is a trigger is a
// trigger pair: it reports Trigger events only and never pushes. A very fast body can pass a
// thin trigger between two steps without touching it; continuous collision covers solid shapes
// only.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Vector3 gravity = {0, -9.81f});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void SetGravity(Vector3 gravity);
    Vector3 Gravity() const;

    // Replaces the matrix; pairs it now forbids stop touching (TriggerExit / CollisionEnd at
    // the next Step) and pairs it now allows may begin at the next Step.
    void SetCollisionMatrix(const CollisionMatrix& matrix);
    const CollisionMatrix& Matrix() const;

    // Returns kNoId when the definition is refused.
    BodyId CreateBody(const BodyDef& def);
    // Removes the body and its shapes. Every pair they were touching is reported once at the
    // next Step (TriggerExit / CollisionEnd, carrying the dead ids); after that no event names
    // them again. Check HasShape / HasBody before looking anything up for such an event.
    void DestroyBody(BodyId body);
    bool HasBody(BodyId body) const;

    // Returns kNoId when the body is unknown or the shape cannot be built.
    ShapeId AddShape(BodyId body, const ShapeDef& def);
    // As DestroyBody, for one shape; a dynamic body keeps its set mass.
    void RemoveShape(ShapeId shape);
    bool HasShape(ShapeId shape) const;
    void SetShapeLayer(ShapeId shape, int layer);
    int ShapeLayer(ShapeId shape) const;
    // A pair that touches on both sides of the change reports the end of its old kind and the
    // start of its new kind at the next Step.
    void SetShapeTrigger(ShapeId shape, bool trigger);
    bool IsTrigger(ShapeId shape) const;

    // A disabled body takes part in nothing: it does not move, touches nothing, and overlap
    // queries do not see it. Its touching pairs end (reported at the next Step).
    void SetBodyEnabled(BodyId body, bool enabled);
    bool IsBodyEnabled(BodyId body) const;
    // A body at rest falls asleep and wakes when something touches or moves it; static bodies
    // never count as awake.
    bool IsAwake(BodyId body) const;

    // Teleports: the body does not sweep through what lies between, keeps its velocity, and
    // wakes; the next Step sees it, and what it touches, in the new place. Static bodies move
    // this way too.
    void SetTransform(BodyId body, Vector3 position, float angleDegrees);
    Vector3 Position(BodyId body) const;
    float AngleDegrees(BodyId body) const;
    Vector3 Velocity(BodyId body) const;
    void SetVelocity(BodyId body, Vector3 velocity);  // kinematic and dynamic bodies
    float AngularVelocityDegrees(BodyId body) const;
    void SetAngularVelocityDegrees(BodyId body, float degreesPerSecond);
    // At the centre of mass, which is the body origin: velocity changes by impulse / mass.
    // Dynamic bodies only.
    void AddImpulse(BodyId body, Vector3 impulse);

    // true: kinematic, and the body stops (it moves only by SetVelocity / SetTransform from now
    // on). false: dynamic with the set mass. Pairs that still qualify keep touching without a
    // new Begin/Enter.
    void SetKinematic(BodyId body, bool kinematic);
    bool IsKinematic(BodyId body) const;
    void SetBodyType(BodyId body, BodyType type);  // as SetKinematic; static also stops it
    BodyType Type(BodyId body) const;
    void SetGravityEnabled(BodyId body, bool enabled);
    bool GravityEnabled(BodyId body) const;
    // The set mass, whatever the type; a dynamic body moves with exactly this mass.
    float Mass(BodyId body) const;
    void SetMass(BodyId body, float mass);

    void* BodyUser(BodyId body) const;
    void* ShapeUser(ShapeId shape) const;
    BodyId ShapeBody(ShapeId shape) const;

    // A stored flag for the component layer (it reuses its notification object when on).
    void SetReuseCollisionCallbacks(bool on);
    bool ReuseCollisionCallbacks() const;

    // One fixed step of dt seconds (dt >= 0). Afterwards Events() holds this step's events.
    void Step(float dt);
    // The events of the last Step, grouped by kind in this order: TriggerEnter, TriggerStay,
    // TriggerExit, CollisionBegin, CollisionStay, CollisionEnd. Within a kind, pairs come in the
    // order they began touching. A pair that begins in step N reports Enter/Begin in N, Stay in
    // every later step while it still touches, and Exit/End in the step it stops. The span is
    // valid until the next Step or until the world is destroyed.
    std::span<const ContactEvent> Events() const;
    // The bodies the last Step may have moved, in the order they were made, with their place
    // after it: those awake when it began or when it ended (a body that sleeps through a step
    // stays where it was). Valid as Events() is.
    std::span<const BodyPose> MovedBodies() const;
    // Wall time spent inside the engine's own step (Box2D's b2World::Step), summed over every
    // Step of this world: the floor the game's physics frame is measured against.
    double EngineStepSeconds() const;

    // Shapes whose layer bit is set in layerMask and which overlap the circle (triggers
    // included, disabled bodies not). Writes up to `capacity` distinct ids to `out` and returns
    // how many it wrote.
    int OverlapCircle(Vector3 centre, float radius, std::uint32_t layerMask, ShapeId* out,
                      int capacity) const;

    // Shapes whose layer bit is set in layerMask and which contain the point (triggers included,
    // disabled bodies not), written to `out` as OverlapCircle does.
    int OverlapPoint(Vector3 point, std::uint32_t layerMask, ShapeId* out, int capacity) const;

    int BodyCount() const;
    int ShapeCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf
