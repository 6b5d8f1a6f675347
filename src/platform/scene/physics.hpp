#pragma once
// Physics components: rigid bodies and colliders on game objects, and the Physics facade.
//
// Play happens in the x-y plane. A collider belongs to the nearest rigid body of its family at
// or above its object; a collider with no such body is static (it stays where its transform
// puts it, and follows the transform when code moves it). Every collider takes its object's
// layer, and the project's collision matrix decides which layers meet.
//
// Two families share this code: the standard one (Rigidbody, BoxCollider, ...), whose contacts
// reach the TriggerEntered / CollisionBegins hooks, and the 2D one (Rigidbody2D, BoxCollider2D,
// ...), whose contacts reach the ...2D hooks. The families live in separate worlds and never
// touch each other.
//
// Notifications go to every component of the collider's object and, when the collider sits on
// a child, also to the components of its rigid body's object; each receives the other collider.
#include <cstdint>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/math.hpp"
#include "platform/physics/physics_world.hpp"

namespace sf {

enum class PhysicsFamily : std::uint8_t { Standard, Flat };

class Collider;
class Rigidbody;
class PhysicsScene;

// The planar angle (degrees) of the world rotation a transform had when it was last read, so that
// a transform that moved without turning is not worked out again.
struct PlanarTurn {
    Quaternion rotation;
    float degrees = 0;
    bool known = false;
    float Of(Quaternion q);
};

// What a collision hook receives: the other side, and where the two touch.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // its rigid body, or none when it is static
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    int contactCount = 0;
    // World points; each normal points from the other collider toward the receiver's.
    ContactPoint contacts[2];
    Vector3 relativeVelocity;  // the receiver's velocity minus the other's
};

// A rigid body. Mass is exactly `mass`; an impulse J changes the velocity by J / mass.
class Rigidbody : public Component, private PoseWatcher {
public:
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    bool freezeRotation = false;  // physics never turns it; code still may
    float drag = 0;
    float angularDrag = 0.05f;
    bool continuous = false;  // sweeps against other moving bodies too (fast, small bodies)

    Vector3 Velocity() const;
    void SetVelocity(Vector3 v);
    float AngularVelocity() const;  // degrees per second about z
    void SetAngularVelocity(float degreesPerSecond);
    bool IsKinematic() const { return isKinematic; }
    void SetIsKinematic(bool kinematic);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool on);
    float Mass() const { return mass; }
    void SetMass(float m);
    void AddImpulse(Vector3 impulse);

    virtual PhysicsFamily Family() const { return PhysicsFamily::Standard; }
    BodyId bodyId() const { return body_; }

    void Enabled() override;
    void Disabled() override;

private:
    friend class PhysicsScene;
    void PoseMayHaveChanged() override;
    BodyId body_ = kNoId;
    PhysicsScene* scene_ = nullptr;
    Vector3 syncedPosition_;  // the pose last exchanged with the physics world
    float syncedAngle_ = 0;
    bool poseDirty_ = false;  // on the scene's list of bodies to look at before the next step
    PlanarTurn turn_;
};

class Rigidbody2D : public Rigidbody {
public:
    PhysicsFamily Family() const override { return PhysicsFamily::Flat; }
};

// The base of every collider.
class Collider : public Component, private PoseWatcher {
public:
    bool isTrigger = false;
    Vector3 center;  // offset from the object's origin, in its own axes
    float friction = 0.4f;
    float bounciness = 0;

    // The rigid body this collider belongs to (none when static).
    Rigidbody* attachedRigidbody() const { return ::sf::IsAlive(rigidbody_) ? rigidbody_ : nullptr; }
    bool IsTrigger() const { return isTrigger; }
    void SetIsTrigger(bool on);
    // Builds the shape again from the fields (after code changed its size, centre or points).
    void Refresh();
    // A held static collider stays where the physics world has it while its transform moves (a
    // collider that nothing can touch for now need not be moved every step); let go, it takes
    // its transform's pose before the next step. A collider of a rigid body moves with the body
    // whatever this says.
    void SetHeld(bool held);
    bool Held() const { return held_; }
    // Where the physics world has a static collider's object (its transform's position at the
    // last step that moved it, or at attaching); for a collider of a rigid body, that body's.
    Vector3 PhysicsPosition() const;

    virtual PhysicsFamily Family() const = 0;
    ShapeId shapeId() const { return shape_; }

    void Enabled() override;
    void Disabled() override;

protected:
    // The shape in the object's own space, before the object's scale is applied.
    virtual void DescribeShape(ShapeDef& def) const = 0;

private:
    friend class PhysicsScene;
    void PoseMayHaveChanged() override;
    ShapeId shape_ = kNoId;
    BodyId staticBody_ = kNoId;  // own static body when no rigid body holds this collider
    Rigidbody* rigidbody_ = nullptr;
    PhysicsScene* scene_ = nullptr;
    int layer_ = 0;
    Vector3 syncedPosition_;  // static colliders: the pose last given to the world
    float syncedAngle_ = 0;
    bool poseDirty_ = false;  // static colliders: on the scene's list to look at before the next step
    bool held_ = false;
    PlanarTurn turn_;
    // The contact hooks the components of an object that hears this collider's contacts
    // declare, all together, gathered again when the object has gained a component: an event
    // of a kind none of them declares is passed over at once.
    struct HeardBy {
        const GameObject* object = nullptr;
        std::uint64_t added = 0;
        ContactHooks hooks = 0;
    };
    HeardBy heardByOwn_, heardByBody_;
};

// Boxes: `size` is the full width and height.
class BoxCollider : public Collider {
public:
    Vector3 size{1, 1, 1};
    PhysicsFamily Family() const override { return PhysicsFamily::Standard; }

protected:
    void DescribeShape(ShapeDef& def) const override;
};

// A circle in the plane of play (a sphere seen side-on).
class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    PhysicsFamily Family() const override { return PhysicsFamily::Standard; }

protected:
    void DescribeShape(ShapeDef& def) const override;
};

// A capsule standing along the object's y axis: `height` includes the rounded ends.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;
    PhysicsFamily Family() const override { return PhysicsFamily::Standard; }

protected:
    void DescribeShape(ShapeDef& def) const override;
};

// A convex outline of 3 to 8 points in the object's space.
class PolygonCollider : public Collider {
public:
    std::vector<Vector3> points;
    PhysicsFamily Family() const override { return PhysicsFamily::Standard; }

protected:
    void DescribeShape(ShapeDef& def) const override;
};

class BoxCollider2D : public BoxCollider {
public:
    PhysicsFamily Family() const override { return PhysicsFamily::Flat; }
};
class CircleCollider2D : public SphereCollider {
public:
    PhysicsFamily Family() const override { return PhysicsFamily::Flat; }
};
class CapsuleCollider2D : public CapsuleCollider {
public:
    PhysicsFamily Family() const override { return PhysicsFamily::Flat; }
};
class PolygonCollider2D : public PolygonCollider {
public:
    PhysicsFamily Family() const override { return PhysicsFamily::Flat; }
};

// Physics as the game sees it: queries and global settings of the standard family.
class Physics {
public:
    // Colliders on layers set in `layerMask` that overlap the circle; writes up to `capacity`
    // of them to `results` and returns how many it wrote.
    static int OverlapSphere(Vector3 centre, float radius, Collider** results, int capacity,
                             std::uint32_t layerMask = kEveryLayer);
    // When on, every collision hook of a step receives the same Collision object, refilled;
    // keep nothing from it past the hook.
    static void SetReuseCollisionCallbacks(bool on);
    static bool ReuseCollisionCallbacks();
};

}  // namespace sf
