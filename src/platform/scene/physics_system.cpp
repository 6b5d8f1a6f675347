#include "platform/scene/physics_system.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"

namespace sf {

namespace {

[[maybe_unused]] const bool kRegistered = RegisterRuntimeSystem(
    100, [](Runtime&) -> std::unique_ptr<RuntimeSystem> { return std::make_unique<PhysicsSystem>(); });

Vector3 Planar(Vector3 v) { return {v.x, v.y, 0}; }

Vector3 RotateZ(Vector3 v, float degrees) {
    const float r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, 0};
}

float Angle(const Transform& t) { return t.rotation().PlanarAngle(); }

bool SameBits(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

PhysicsScene* SceneFor(PhysicsFamily family) {
    PhysicsSystem* sys = PhysicsSystem::Current();
    return sys ? &sys->Scene(family) : nullptr;
}

}  // namespace

float PlanarTurn::Of(Quaternion q) {
    // The same bits give the same angle (a -0 and a +0 are told apart, as the angle's sign is).
    if (!known || !SameBits(q, rotation)) {
        rotation = q;
        degrees = q.PlanarAngle();
        known = true;
    }
    return degrees;
}

// ---- Rigidbody -------------------------------------------------------------------------------

void Rigidbody::Enabled() {
    if (PhysicsScene* s = SceneFor(Family())) s->AddBody(*this);
}
void Rigidbody::Disabled() {
    if (scene_) scene_->RemoveBody(*this);
}
void Rigidbody::PoseMayHaveChanged() {
    if (scene_) scene_->PoseMayHaveChanged(*this);
}

Vector3 Rigidbody::Velocity() const { return scene_ ? scene_->world().Velocity(body_) : Vector3{}; }
void Rigidbody::SetVelocity(Vector3 v) {
    if (scene_) scene_->world().SetVelocity(body_, Planar(v));
}
float Rigidbody::AngularVelocity() const { return scene_ ? scene_->world().AngularVelocityDegrees(body_) : 0.f; }
void Rigidbody::SetAngularVelocity(float degreesPerSecond) {
    if (scene_) scene_->world().SetAngularVelocityDegrees(body_, degreesPerSecond);
}
void Rigidbody::SetIsKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (scene_) scene_->world().SetKinematic(body_, kinematic);
}
void Rigidbody::SetUseGravity(bool on) {
    useGravity = on;
    if (scene_) scene_->world().SetGravityEnabled(body_, on);
}
void Rigidbody::SetMass(float m) {
    mass = m;
    if (scene_) scene_->world().SetMass(body_, m);
}
void Rigidbody::AddImpulse(Vector3 impulse) {
    if (scene_ && !isKinematic) scene_->world().AddImpulse(body_, Planar(impulse));
}

// ---- Colliders --------------------------------------------------------------------------------

void Collider::Enabled() {
    if (PhysicsScene* s = SceneFor(Family())) s->AddCollider(*this);
}
void Collider::Disabled() {
    if (scene_) scene_->RemoveCollider(*this);
}
void Collider::PoseMayHaveChanged() {
    if (scene_) scene_->PoseMayHaveChanged(*this);
}
void Collider::SetHeld(bool held) {
    if (held_ == held) return;
    held_ = held;
    // Let go: whatever the transform did meanwhile is looked at before the next step.
    if (!held && scene_) scene_->PoseMayHaveChanged(*this);
}
Vector3 Collider::PhysicsPosition() const {
    if (Rigidbody* rb = attachedRigidbody(); rb && scene_) return scene_->world().Position(rb->bodyId());
    return syncedPosition_;
}
void Collider::SetIsTrigger(bool on) {
    isTrigger = on;
    if (scene_ && shape_ != kNoId) scene_->world().SetShapeTrigger(shape_, on);
}

void Collider::Refresh() {
    if (scene_) scene_->Rebuild(*this);
}

void BoxCollider::DescribeShape(ShapeDef& def) const {
    def.kind = ShapeKind::Box;
    def.size = size;
}
void SphereCollider::DescribeShape(ShapeDef& def) const {
    def.kind = ShapeKind::Circle;
    def.radius = radius;
}
void CapsuleCollider::DescribeShape(ShapeDef& def) const {
    def.kind = ShapeKind::Capsule;
    def.size = {radius * 2, height};
}
void PolygonCollider::DescribeShape(ShapeDef& def) const {
    def.kind = ShapeKind::Polygon;
    def.points = points;
}

// ---- Physics facade -------------------------------------------------------------------------

int Physics::OverlapSphere(Vector3 centre, float radius, Collider** results, int capacity, std::uint32_t layerMask) {
    PhysicsScene* s = SceneFor(PhysicsFamily::Standard);
    return s ? s->Overlap(centre, radius, layerMask, results, capacity) : 0;
}
void Physics::SetReuseCollisionCallbacks(bool on) {
    if (PhysicsSystem* sys = PhysicsSystem::Current()) sys->reuseCollisionCallbacks = on;
}
bool Physics::ReuseCollisionCallbacks() {
    PhysicsSystem* sys = PhysicsSystem::Current();
    return sys && sys->reuseCollisionCallbacks;
}

// ---- PhysicsScene -------------------------------------------------------------------------------

PhysicsScene::PhysicsScene(PhysicsFamily family) : family_(family), world_(std::make_unique<PhysicsWorld>()) {
    bodies_.reserve(64);
    colliders_.reserve(256);
    orphans_.reserve(16);
}

// The physics world knows layers only as numbers; it has as many as objects can be on.
static_assert(CollisionMatrix::kLayerCount == kLayerCount);

void PhysicsScene::Configure(const ProjectSettings& project) {
    world_->SetGravity(project.gravity);
    CollisionMatrix m;
    for (int a = 0; a < CollisionMatrix::kLayerCount; ++a) {
        m.SetName(a, project.layerNames[a]);
        for (int b = 0; b < CollisionMatrix::kLayerCount; ++b) m.Set(a, b, (project.collisionMasks[a] >> b) & 1u);
    }
    world_->SetCollisionMatrix(m);
}

Rigidbody* PhysicsScene::FindBodyFor(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        for (auto& comp : t->gameObject().components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && rb->IsAlive() && rb->scene_ == this && rb->body_ != kNoId) return rb;
        }
    }
    return nullptr;
}

void PhysicsScene::AddBody(Rigidbody& rb) {
    if (rb.scene_) return;
    Transform& t = rb.transform();
    BodyDef def;
    def.type = rb.isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
    def.position = Planar(t.position());
    def.angleDegrees = Angle(t);
    def.gravity = rb.useGravity;
    def.fixedRotation = rb.freezeRotation;
    def.mass = rb.mass;
    def.linearDamping = rb.drag;
    def.angularDamping = rb.angularDrag;
    def.bullet = rb.continuous;
    def.user = &rb;
    rb.body_ = world_->CreateBody(def);
    if (rb.body_ == kNoId) return;  // the world logged why
    rb.scene_ = this;
    rb.syncedPosition_ = def.position;
    rb.syncedAngle_ = def.angleDegrees;
    bodies_.push_back(&rb);
    movedBodies_.reserve(bodies_.size());  // each body is on the list at most once
    rb.poseDirty_ = false;
    t.AddPoseWatcher(rb);
    // Colliders below it that were static, or held by a body higher up, now belong to it.
    scratch_.clear();
    rb.gameObject().GetComponentsInChildren(scratch_);
    for (Collider* c : scratch_)
        if (c->scene_ == this && FindBodyFor(*c) == &rb) {
            Detach(*c);
            Attach(*c);
        }
}

void PhysicsScene::RemoveBody(Rigidbody& rb) {
    if (rb.scene_ != this) return;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &rb), bodies_.end());
    rb.transform().RemovePoseWatcher(rb);
    if (rb.poseDirty_) movedBodies_.erase(std::remove(movedBodies_.begin(), movedBodies_.end(), &rb), movedBodies_.end());
    rb.poseDirty_ = false;
    for (Collider* c : colliders_)
        if (c->rigidbody_ == &rb) {
            Detach(*c);
            // Re-attached (to a body higher up, or static) before the next step. Most often the
            // body goes because its object is switched off or destroyed, and the colliders go
            // with it a moment later: they are never attached again.
            orphans_.push_back(c);
        }
    world_->DestroyBody(rb.body_);
    rb.body_ = kNoId;
    rb.scene_ = nullptr;
}

void PhysicsScene::AttachOrphans() {
    for (Collider* c : orphans_)
        if (c->scene_ == this && c->shape_ == kNoId && c->staticBody_ == kNoId) Attach(*c);
    orphans_.clear();
}

void PhysicsScene::AddCollider(Collider& c) {
    if (c.scene_) return;
    c.scene_ = this;
    colliders_.push_back(&c);
    Attach(c);
}

void PhysicsScene::RemoveCollider(Collider& c) {
    if (c.scene_ != this) return;
    Detach(c);
    orphans_.erase(std::remove(orphans_.begin(), orphans_.end(), &c), orphans_.end());
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
    c.scene_ = nullptr;
}

void PhysicsScene::Rebuild(Collider& c) {
    if (c.scene_ != this) return;
    Detach(c);
    Attach(c);
}

void PhysicsScene::Attach(Collider& c) {
    ShapeDef def;
    c.DescribeShape(def);
    Transform& t = c.transform();
    const Vector3 scale = t.lossyScale();
    const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
    def.size = {def.size.x * sx, def.size.y * sy};
    def.radius *= std::max(sx, sy);
    for (Vector3& p : def.points) p = {p.x * scale.x, p.y * scale.y, 0};
    def.trigger = c.isTrigger;
    def.layer = c.gameObject().layer();
    def.friction = c.friction;
    def.restitution = c.bounciness;
    def.user = &c;
    c.layer_ = def.layer;
    c.heardByBody_ = {};  // the body may be another one now

    const Vector3 scaledCentre{c.center.x * scale.x, c.center.y * scale.y, 0};
    BodyId body;
    if (Rigidbody* rb = FindBodyFor(c)) {
        // The shape sits where the collider's object is, in the body's frame.
        const Transform& bt = rb->transform();
        const float bodyAngle = rb->syncedAngle_;
        const Vector3 worldCentre = Planar(t.position()) + RotateZ(scaledCentre, Angle(t));
        def.offset = RotateZ(worldCentre - Planar(bt.position()), -bodyAngle);
        def.angleDegrees = Angle(t) - bodyAngle;
        body = rb->body_;
        c.rigidbody_ = rb;
    } else {
        BodyDef bd;
        bd.type = BodyType::Static;
        bd.position = Planar(t.position());
        bd.angleDegrees = Angle(t);
        bd.user = &c;
        c.staticBody_ = world_->CreateBody(bd);
        c.syncedPosition_ = bd.position;
        c.syncedAngle_ = bd.angleDegrees;
        if (c.staticBody_ != kNoId) {
            movedColliders_.reserve(colliders_.size());  // each collider is on the list at most once
            c.poseDirty_ = false;
            t.AddPoseWatcher(c);
        }
        def.offset = scaledCentre;
        body = c.staticBody_;
        c.rigidbody_ = nullptr;
    }
    c.shape_ = body == kNoId ? kNoId : world_->AddShape(body, def);
}

void PhysicsScene::Detach(Collider& c) {
    if (c.staticBody_ != kNoId) {
        c.transform().RemovePoseWatcher(c);
        if (c.poseDirty_)
            movedColliders_.erase(std::remove(movedColliders_.begin(), movedColliders_.end(), &c), movedColliders_.end());
        c.poseDirty_ = false;
        world_->DestroyBody(c.staticBody_);
    } else if (c.shape_ != kNoId) {
        world_->RemoveShape(c.shape_);
    }
    c.staticBody_ = kNoId;
    c.shape_ = kNoId;
    c.rigidbody_ = nullptr;
}

void PhysicsScene::PoseMayHaveChanged(Rigidbody& rb) {
    if (rb.poseDirty_ || rb.scene_ != this || &rb == writingBack_) return;
    rb.poseDirty_ = true;
    movedBodies_.push_back(&rb);
}

void PhysicsScene::PoseMayHaveChanged(Collider& c) {
    if (c.poseDirty_ || c.held_ || c.scene_ != this || c.staticBody_ == kNoId) return;
    c.poseDirty_ = true;
    movedColliders_.push_back(&c);
}

// Only what may have moved since the last step is looked at: bodies and static colliders whose
// transforms (or a parent's) changed, and layers when some object's layer changed.
void PhysicsScene::SyncBeforeStep() {
    AttachOrphans();
    // Each moved body (or a collider's own static body) takes its transform's pose, where that
    // pose really changed.
    auto sync = [this](auto& moved, auto bodyOf) {
        for (auto* o : moved) {
            o->poseDirty_ = false;
            const Transform& t = o->transform();
            const Vector3 p = Planar(t.position());
            const float a = o->turn_.Of(t.rotation());
            if (p.x != o->syncedPosition_.x || p.y != o->syncedPosition_.y || a != o->syncedAngle_) {
                world_->SetTransform(bodyOf(*o), p, a);
                o->syncedPosition_ = p;
                o->syncedAngle_ = a;
            }
        }
        moved.clear();
    };
    sync(movedBodies_, [](const Rigidbody& rb) { return rb.body_; });
    sync(movedColliders_, [](const Collider& c) { return c.staticBody_; });
    if (GameObject::LayerChanges() != seenLayerChanges_) {
        seenLayerChanges_ = GameObject::LayerChanges();
        for (Collider* c : colliders_) {
            if (c->gameObject().layer() != c->layer_ && c->shape_ != kNoId) {
                c->layer_ = c->gameObject().layer();
                world_->SetShapeLayer(c->shape_, c->layer_);
            }
        }
    }
}

// Only the bodies the step may have moved are looked at, in the order they were added.
void PhysicsScene::SyncAfterStep() {
    for (const BodyPose& moved : world_->MovedBodies()) {
        auto* rb = static_cast<Rigidbody*>(moved.user);
        const Vector3 p = moved.position;
        const float a = moved.angleDegrees;
        if (p.x == rb->syncedPosition_.x && p.y == rb->syncedPosition_.y && a == rb->syncedAngle_) continue;
        Transform& t = rb->transform();
        // The body's own transform following it is no move by code: it is not looked at again
        // before the next step for this (a body below it is).
        writingBack_ = rb;
        const Vector3 old = t.position();
        if (a != rb->syncedAngle_) {
            t.SetPositionAndRotation({p.x, p.y, old.z}, Quaternion::AngleAxis(a, {0, 0, 1}));
        } else {
            t.SetPosition({p.x, p.y, old.z});
        }
        writingBack_ = nullptr;
        // Remember the pose as the transform reads it back, so rounding is not taken for a move
        // made by code at the next step.
        rb->syncedPosition_ = Planar(t.position());
        rb->syncedAngle_ = rb->turn_.Of(t.rotation());
    }
}

void PhysicsScene::Step(float dt) {
    SyncBeforeStep();
    world_->Step(dt);
    SyncAfterStep();
    Dispatch();
}

namespace {

// Calls fn for each live, set-up component of the object that declares the hook, while the
// object stays alive and active.
template <class Fn>
void ForEachComponentWith(GameObject& obj, ContactHooks hook, Fn&& fn) {
    if (!obj.IsAlive() || !obj.activeInHierarchy()) return;
    // By index: a hook may add components to the object.
    for (std::size_t i = 0; i < obj.components().size(); ++i) {
        Component* comp = obj.components()[i].get();
        if (!(comp->ContactHooksDeclared() & hook) || !comp->IsAlive() || !comp->IsSetUp()) continue;
        fn(*comp);
        if (!obj.IsAlive() || !obj.activeInHierarchy()) return;
    }
}

}  // namespace

void PhysicsScene::Deliver(const ContactEvent& e, Collider& self, Collider& other, bool selfIsA) {
    GameObject* targets[2] = {&self.gameObject(), nullptr};
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != targets[0]) targets[1] = &rb->gameObject();
    const bool flat = family_ == PhysicsFamily::Flat;

    std::optional<Collision> local;  // made only for a collision
    Collision* col = nullptr;
    const bool isCollision = e.kind == ContactEventKind::CollisionBegin || e.kind == ContactEventKind::CollisionStay ||
                             e.kind == ContactEventKind::CollisionEnd;
    if (isCollision) {
        PhysicsSystem* sys = PhysicsSystem::Current();
        col = sys && sys->reuseCollisionCallbacks ? &collision_ : &local.emplace();
    }

    // Only components whose type declares this event's hook hear it; an object with none of
    // them is passed over before anything is filled in for it. What an object's components
    // declare is gathered once, and again only when it gains a component (one that went since
    // may leave its bits behind: then nobody is called, as the components are looked at one by
    // one).
    const ContactHooks hook = static_cast<ContactHooks>(1u << ((flat ? 6 : 0) + static_cast<int>(e.kind)));
    auto listens = [hook](const GameObject& target, Collider::HeardBy& heard) {
        if (heard.object != &target || heard.added != target.componentsAdded()) {
            heard.object = &target;
            heard.added = target.componentsAdded();
            heard.hooks = 0;
            for (const auto& comp : target.components()) heard.hooks |= comp->ContactHooksDeclared();
        }
        return (heard.hooks & hook) != 0;
    };

    for (int i = 0; i < 2; ++i) {
        GameObject* target = targets[i];
        if (!target) continue;
        if (!IsAlive(&other) || !IsAlive(&self)) return;
        if (!listens(*target, i == 0 ? self.heardByOwn_ : self.heardByBody_)) continue;
        if (col) {
            // Refilled for every receiver: a hook may have changed a reused object.
            col->collider = &other;
            col->rigidbody = other.attachedRigidbody();
            col->gameObject = &other.gameObject();
            col->transform = &other.transform();
            col->contactCount = e.pointCount;
            for (int i = 0; i < e.pointCount && i < 2; ++i) {
                col->contacts[i] = e.points[i];
                // Event normals point from shape a to shape b; ours point toward the receiver.
                if (selfIsA) col->contacts[i].normal = -e.points[i].normal;
            }
            const Rigidbody* mine = self.attachedRigidbody();
            const Rigidbody* theirs = col->rigidbody;
            col->relativeVelocity = (mine ? mine->Velocity() : Vector3{}) - (theirs ? theirs->Velocity() : Vector3{});
        }
        ForEachComponentWith(*target, hook, [&](Component& comp) {
            if (!IsAlive(&other)) return;
            switch (e.kind) {
                case ContactEventKind::TriggerEnter: flat ? comp.TriggerEntered2D(other) : comp.TriggerEntered(other); break;
                case ContactEventKind::TriggerStay: flat ? comp.TriggerStays2D(other) : comp.TriggerStays(other); break;
                case ContactEventKind::TriggerExit: flat ? comp.TriggerLeft2D(other) : comp.TriggerLeft(other); break;
                case ContactEventKind::CollisionBegin: flat ? comp.CollisionBegins2D(*col) : comp.CollisionBegins(*col); break;
                case ContactEventKind::CollisionStay: flat ? comp.CollisionStays2D(*col) : comp.CollisionStays(*col); break;
                case ContactEventKind::CollisionEnd: flat ? comp.CollisionEnds2D(*col) : comp.CollisionEnds(*col); break;
            }
        });
    }
}

void PhysicsScene::Dispatch() {
    for (const ContactEvent& e : world_->Events()) {
        // A side removed since the step (or before it) has nobody left to tell.
        if (!world_->HasShape(e.a) || !world_->HasShape(e.b)) continue;
        auto* a = static_cast<Collider*>(world_->ShapeUser(e.a));
        auto* b = static_cast<Collider*>(world_->ShapeUser(e.b));
        if (!IsAlive(a) || !IsAlive(b)) continue;
        Deliver(e, *a, *b, true);
        if (IsAlive(a) && IsAlive(b) && world_->HasShape(e.a) && world_->HasShape(e.b)) Deliver(e, *b, *a, false);
    }
}

int PhysicsScene::Overlap(Vector3 centre, float radius, std::uint32_t mask, Collider** out, int capacity) {
    AttachOrphans();
    const int found = world_->OverlapCircle(Planar(centre), radius, mask, overlap_.data(), static_cast<int>(overlap_.size()));
    return FoundColliders(found, out, capacity);
}

int PhysicsScene::OverlapPoint(Vector3 point, std::uint32_t mask, Collider** out, int capacity) {
    AttachOrphans();
    const int found = world_->OverlapPoint(Planar(point), mask, overlap_.data(), static_cast<int>(overlap_.size()));
    return FoundColliders(found, out, capacity);
}

int PhysicsScene::FoundColliders(int found, Collider** out, int capacity) const {
    int n = 0;
    for (int i = 0; i < found && n < capacity; ++i) {
        auto* c = static_cast<Collider*>(world_->ShapeUser(overlap_[i]));
        if (IsAlive(c)) out[n++] = c;
    }
    return n;
}


// ---- PhysicsSystem ----------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() = default;

PhysicsSystem* PhysicsSystem::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->FindSystem<PhysicsSystem>() : nullptr;
}

void PhysicsSystem::ContentOpened(const ProjectSettings& project) {
    standard_.Configure(project);
    flat_.Configure(project);
}

void PhysicsSystem::FixedStepPhysics(float dt) {
    standard_.Step(dt);
    flat_.Step(dt);
}

// ---- Content --------------------------------------------------------------------------------

SF_REGISTER(Rigidbody) {
    t.Field("mass", &Rigidbody::mass).Range(1e-3, 1e5)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("freezeRotation", &Rigidbody::freezeRotation)
        .Field("drag", &Rigidbody::drag).Range(0, 1000)
        .Field("angularDrag", &Rigidbody::angularDrag).Range(0, 1000)
        .Field("continuous", &Rigidbody::continuous);
}
SF_REGISTER(Rigidbody2D) { t.Base<Rigidbody>(); }

SF_REGISTER(Collider) {
    t.Field("isTrigger", &Collider::isTrigger)
        .Field("center", &Collider::center).Range(-content_range::kLengthMax, content_range::kLengthMax)
        .Field("friction", &Collider::friction).Range(0, 1000)
        .Field("bounciness", &Collider::bounciness).Range(0, 10);
}
SF_REGISTER(BoxCollider) { t.Base<Collider>().Field("size", &BoxCollider::size).Range(content_range::kLengthMin, content_range::kLengthMax); }
SF_REGISTER(SphereCollider) { t.Base<Collider>().Field("radius", &SphereCollider::radius).Range(content_range::kLengthMin, content_range::kLengthMax); }
SF_REGISTER(CapsuleCollider) {
    t.Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Range(content_range::kLengthMin, content_range::kLengthMax)
        .Field("height", &CapsuleCollider::height)
        .Range(0, content_range::kLengthMax);
}
SF_REGISTER(PolygonCollider) { t.Base<Collider>().Field("points", &PolygonCollider::points).Range(-content_range::kLengthMax, content_range::kLengthMax); }
SF_REGISTER(BoxCollider2D) { t.Base<BoxCollider>(); }
SF_REGISTER(CircleCollider2D) { t.Base<SphereCollider>(); }
SF_REGISTER(CapsuleCollider2D) { t.Base<CapsuleCollider>(); }
SF_REGISTER(PolygonCollider2D) { t.Base<PolygonCollider>(); }

}  // namespace sf
