/*
 * Answers contacts by sending each engine callback, with its physics family and a pointer to the
 * matching event member, to RelayCollision or RelayTrigger. These drop the contact unless the
 * family equals the configured type, find the other party's tag and let Walk raise the events. One
 * component therefore answers 3D or 2D contacts, not both at once.
 */
#include "devtools/collision_handler.hpp"

#include "platform/core/game_object.hpp"
#include "platform/scene/choice.hpp"
#include "platform/scene/physics.hpp"

namespace sf {

namespace {

// Raises `event` of each entry in order until an entry is switched off or its tag does not
// match `otherTag`. The list is walked by index: a handler may not add entries, but it may
// destroy this object, which the caller's liveness check covers.
template <class Entry>
void Walk(std::vector<Entry>& entries, const std::string& otherTag, BoundEvent Entry::*event,
          const Component& owner) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        if (entry.disable) return;
        // A mismatch ends the walk instead of skipping the entry, so order matters. With the tags
        // "Player" and then empty, a contact with an "Enemy" stops at the first entry, and the
        // second, which would match anything, is not reached.
        if (!entry.otherTransformTag.empty() && entry.otherTransformTag != otherTag) return;
        (entry.*event).Raise();
        // Must follow the raise directly: if the handler destroyed the owner, its list is no
        // longer to be touched, not even for the loop condition.
        if (!owner.IsAlive()) return;
    }
}

}  // namespace

// The strings are the keys a designer writes in content, so renaming one breaks the content that
// uses it.
void collisionHandler::Describe(RecordBuilder<collisionHandler>& b) {
    b.Field("disable", &collisionHandler::disable)
        .Field("otherTransformTag", &collisionHandler::otherTransformTag)
        .Field("onCollisionEnter", &collisionHandler::onCollisionEnter)
        .Field("onCollisionStay", &collisionHandler::onCollisionStay)
        .Field("onCollisionExit", &collisionHandler::onCollisionExit);
}

void triggerHandler::Describe(RecordBuilder<triggerHandler>& b) {
    b.Field("disable", &triggerHandler::disable)
        .Field("otherTransformTag", &triggerHandler::otherTransformTag)
        .Field("onTriggerEnter", &triggerHandler::onTriggerEnter)
        .Field("onTriggerStay", &triggerHandler::onTriggerStay)
        .Field("onTriggerExit", &triggerHandler::onTriggerExit);
}

// The member pointer selects the begin, stay or end event, so one body serves all three phases in
// both families.
void CollisionHandler::RelayCollision(PhysicType family, const Collision& c,
                                      BoundEvent collisionHandler::*event) {
    if (type != family) return;
    // The object of the body that was hit; a static collider is its own body.
    const GameObject* other = c.rigidbody ? &c.rigidbody->gameObject() : c.gameObject;
    // Qualified because the component's own IsAlive member would otherwise hide the free function.
    // A contact whose other party is gone raises nothing.
    if (!::sf::IsAlive(other)) return;
    Walk(collisions, other->tag(), event, *this);
}

void CollisionHandler::RelayTrigger(PhysicType family, Collider& other, BoundEvent triggerHandler::*event) {
    // The family is tested first, so a contact of the other family is dropped before the collider
    // is looked at.
    if (type != family || !::sf::IsAlive(&other)) return;
    Walk(triggers, other.gameObject().tag(), event, *this);
}

void CollisionHandler::CollisionBegins(const Collision& c) {
    RelayCollision(PhysicType::Physic_3D, c, &collisionHandler::onCollisionEnter);
}
void CollisionHandler::CollisionStays(const Collision& c) {
    RelayCollision(PhysicType::Physic_3D, c, &collisionHandler::onCollisionStay);
}
void CollisionHandler::CollisionEnds(const Collision& c) {
    RelayCollision(PhysicType::Physic_3D, c, &collisionHandler::onCollisionExit);
}
void CollisionHandler::TriggerEntered(Collider& other) {
    RelayTrigger(PhysicType::Physic_3D, other, &triggerHandler::onTriggerEnter);
}
void CollisionHandler::TriggerStays(Collider& other) {
    RelayTrigger(PhysicType::Physic_3D, other, &triggerHandler::onTriggerStay);
}
void CollisionHandler::TriggerLeft(Collider& other) {
    RelayTrigger(PhysicType::Physic_3D, other, &triggerHandler::onTriggerExit);
}

// The 2D callbacks walk the same lists and raise the same events as the 3D ones; only the family
// they pass differs.
void CollisionHandler::CollisionBegins2D(const Collision& c) {
    RelayCollision(PhysicType::Physic_2D, c, &collisionHandler::onCollisionEnter);
}
void CollisionHandler::CollisionStays2D(const Collision& c) {
    RelayCollision(PhysicType::Physic_2D, c, &collisionHandler::onCollisionStay);
}
void CollisionHandler::CollisionEnds2D(const Collision& c) {
    RelayCollision(PhysicType::Physic_2D, c, &collisionHandler::onCollisionExit);
}
void CollisionHandler::TriggerEntered2D(Collider& other) {
    RelayTrigger(PhysicType::Physic_2D, other, &triggerHandler::onTriggerEnter);
}
void CollisionHandler::TriggerStays2D(Collider& other) {
    RelayTrigger(PhysicType::Physic_2D, other, &triggerHandler::onTriggerStay);
}
void CollisionHandler::TriggerLeft2D(Collider& other) {
    RelayTrigger(PhysicType::Physic_2D, other, &triggerHandler::onTriggerExit);
}

// The names stand in the order of the enum's values, 0 and 1; keep the two in step.
void ReadContent(const ContentNode& n, LoadContext& ctx, CollisionHandler::PhysicType& out) {
    ReadChoice(n, ctx, out, {"Physic_3D", "Physic_2D"});
}

SF_REGISTER(CollisionHandler) {
    t.Field("type", &CollisionHandler::type)
        .Field("collisions", &CollisionHandler::collisions)
        .Field("triggers", &CollisionHandler::triggers);
}

}  // namespace sf
