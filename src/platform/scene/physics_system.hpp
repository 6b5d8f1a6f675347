#pragma once
// The physics system: two worlds (the standard and the 2D family), the bookkeeping that ties
// bodies and shapes to components, and the fixed-step work of the frame loop:
//   bodies follow transforms moved by code -> step -> transforms follow bodies -> notifications.
#include <array>
#include <memory>
#include <vector>

#include "platform/runtime/runtime.hpp"
#include "platform/scene/physics.hpp"

namespace sf {

class PhysicsScene {
public:
    explicit PhysicsScene(PhysicsFamily family);

    PhysicsWorld& world() { return *world_; }
    PhysicsFamily family() const { return family_; }

    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    // Rebuilds a collider's shape (trigger switch, size or offset changed).
    void Rebuild(Collider& c);

    void Step(float dt);
    int Overlap(Vector3 centre, float radius, std::uint32_t mask, Collider** out, int capacity);
    // Colliders (triggers included) whose shapes contain the point, as the last step left them.
    int OverlapPoint(Vector3 point, std::uint32_t mask, Collider** out, int capacity);

    // The shape as the world holds it, in the space of `body`'s object.
    void Configure(const ProjectSettings& project);

    // A watched transform may have moved: the body, or the static collider, is looked at
    // before the next step. Bodies and static colliders that did not move cost nothing there.
    void PoseMayHaveChanged(Rigidbody& rb);
    void PoseMayHaveChanged(Collider& c);

private:
    void Attach(Collider& c);
    void Detach(Collider& c);
    void AttachOrphans();  // colliders whose body went away
    void SyncBeforeStep();
    void SyncAfterStep();
    void Dispatch();
    void Deliver(const ContactEvent& e, Collider& self, Collider& other, bool selfIsA);
    Rigidbody* FindBodyFor(const Collider& c) const;
    int FoundColliders(int found, Collider** out, int capacity) const;  // from overlap_

    PhysicsFamily family_;
    std::unique_ptr<PhysicsWorld> world_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> colliders_;
    std::vector<Collider*> scratch_;
    std::vector<Collider*> orphans_;  // held by a removed body, not yet attached again
    std::vector<Rigidbody*> movedBodies_;  // whose transforms may have moved since the last step
    std::vector<Collider*> movedColliders_;  // static ones, likewise
    Rigidbody* writingBack_ = nullptr;  // the body whose transform SyncAfterStep is setting
    std::uint64_t seenLayerChanges_ = 0;  // GameObject::LayerChanges() at the last look at layers
    Collision collision_;  // reused when callbacks may share one object
    std::array<ShapeId, 256> overlap_{};
};

class PhysicsSystem : public RuntimeSystem {
public:
    PhysicsSystem();
    static PhysicsSystem* Current();  // the current runtime's, or none

    PhysicsScene& Scene(PhysicsFamily family) { return family == PhysicsFamily::Standard ? standard_ : flat_; }
    bool reuseCollisionCallbacks = false;

    void ContentOpened(const ProjectSettings& project) override;
    void FixedStepPhysics(float dt) override;

private:
    PhysicsScene standard_{PhysicsFamily::Standard};
    PhysicsScene flat_{PhysicsFamily::Flat};
};

}  // namespace sf
