#pragma once
// CollisionHandler: lets a level designer answer contacts in content. Each contact notification
// of the chosen physics family walks one list in order and raises that entry's event; the first
// entry that is switched off, or whose tag does not match the other party, ends the walk.
//
// The other party is, for a collision, the object of the body that was hit (the collider's own
// object when it has no body), and for a trigger, the object of the other collider.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/content/reflect.hpp"

namespace sf {

struct collisionHandler {
    bool disable = false;
    std::string otherTransformTag;  // empty matches any object
    BoundEvent onCollisionEnter, onCollisionStay, onCollisionExit;

    static void Describe(RecordBuilder<collisionHandler>& b);
};

struct triggerHandler {
    bool disable = false;
    std::string otherTransformTag;  // empty matches any object
    BoundEvent onTriggerEnter, onTriggerStay, onTriggerExit;

    static void Describe(RecordBuilder<triggerHandler>& b);
};

class CollisionHandler : public Component {
public:
    enum class PhysicType : std::int32_t { Physic_3D = 0, Physic_2D = 1 };

    PhysicType type = PhysicType::Physic_3D;
    std::vector<collisionHandler> collisions;
    std::vector<triggerHandler> triggers;

    void CollisionBegins(const Collision& c) override;
    void CollisionStays(const Collision& c) override;
    void CollisionEnds(const Collision& c) override;
    void TriggerEntered(Collider& other) override;
    void TriggerStays(Collider& other) override;
    void TriggerLeft(Collider& other) override;

    void CollisionBegins2D(const Collision& c) override;
    void CollisionStays2D(const Collision& c) override;
    void CollisionEnds2D(const Collision& c) override;
    void TriggerEntered2D(Collider& other) override;
    void TriggerStays2D(Collider& other) override;
    void TriggerLeft2D(Collider& other) override;

private:
    void RelayCollision(PhysicType family, const Collision& c, BoundEvent collisionHandler::*event);
    void RelayTrigger(PhysicType family, Collider& other, BoundEvent triggerHandler::*event);
};

void ReadContent(const ContentNode& n, LoadContext& ctx, CollisionHandler::PhysicType& out);

}  // namespace sf
