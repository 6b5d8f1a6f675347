/*
 * Keeps a tree of poses and the active state, layer and components of the objects on it. Setters
 * store local values and then report the change through PositionChanged or PoseChanged; world
 * values are a cache, worked out on demand from the root down by WorkOutWorldPose. Pose watchers
 * hang on single transforms, and a count carried up to the root lets a notification skip branches
 * that have none. Changes of parent or active flag and added components reach the world only once
 * the object is live.
 */
#include "platform/core/game_object.hpp"

#include <algorithm>

#include "platform/core/log.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/core/world.hpp"

namespace sf {

// ---- Transform -------------------------------------------------------------------------------

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    PositionChanged();
}
void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q.Normalized();
    PoseChanged();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    PoseChanged();
}

// The link lives inside the watcher, so a watcher can be in one list at a time and must not be
// added twice. The newest is told first.
void Transform::AddPoseWatcher(PoseWatcher& w) {
    w.nextWatcher_ = watchers_;
    watchers_ = &w;
    CountWatchers(1);
}

void Transform::RemovePoseWatcher(PoseWatcher& w) {
    // `at` points at the link itself, so the head needs no special case. The counts drop only when
    // the watcher is found.
    for (PoseWatcher** at = &watchers_; *at; at = &(*at)->nextWatcher_) {
        if (*at != &w) continue;
        *at = w.nextWatcher_;
        w.nextWatcher_ = nullptr;
        CountWatchers(-1);
        return;
    }
}

// Adds delta here and on every ancestor, so watchedBelow_ covers a transform's own watchers and
// those of its whole subtree.
void Transform::CountWatchers(int delta) {
    for (Transform* t = this; t; t = t->parent_) t->watchedBelow_ += delta;
}

void Transform::TellWatchers() {
    for (PoseWatcher* w = watchers_; w; w = w->nextWatcher_) w->PoseMayHaveChanged();
    for (Transform* child : children_)
        if (child->watchedBelow_ != 0) child->TellWatchers();
}

// The parent's world pose applied to the local one, worked out once until a pose above or here
// changes.
void Transform::WorkOutWorldPose() const {
    if (!parent_) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        parent_->KnowWorldPose();
        // The turn can still be known when only positions have changed; rotation and scale are
        // then kept and just the position is redone.
        if (!turnKnown_) {
            const Vector3 p = parent_->worldScale_;
            worldScale_ = {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
            worldRotation_ = (parent_->worldRotation_ * localRotation_).Normalized();
        }
        worldPosition_ = parent_->TransformPoint(localPosition_);
    }
    if (!turnKnown_) {
        const Quaternion& q = worldRotation_;
        const Vector3& s = worldScale_;
        // Exact comparison on purpose: a near-identity turn must take the full path in
        // TransformPoint, or points would shift slightly.
        worldPlain_ = q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1 && s.x == 1 && s.y == 1 && s.z == 1;
    }
    worldKnown_ = turnKnown_ = true;
}

Vector3 Transform::position() const {
    KnowWorldPose();
    return worldPosition_;
}

Quaternion Transform::rotation() const {
    KnowWorldTurn();
    return worldRotation_;
}

Vector3 Transform::lossyScale() const {
    KnowWorldTurn();
    return worldScale_;
}

// Where the world turn is none and the scale 1, turning and scaling a point would give it back
// as it is (the same number, though a zero may come back with the other sign), so that work is
// left out.
Vector3 Transform::TransformPoint(Vector3 local) const {
    KnowWorldPose();
    if (worldPlain_) return worldPosition_ + local;
    const Vector3 s = worldScale_;
    // Scale, then turn, then move: with position x 1, scale 2 and no turn, local x 3 becomes 1 + 2
    // * 3 = 7.
    return worldPosition_ + worldRotation_ * Vector3{local.x * s.x, local.y * s.y, local.z * s.z};
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    KnowWorldPose();
    if (worldPlain_) return world - worldPosition_;
    // Undoes TransformPoint in reverse order: for its world x 7, (7 - 1) / 2 gives back 3.
    Vector3 d = rotation().Inverse() * (world - position());
    Vector3 s = lossyScale();
    // A collapsed axis (scale 0) maps everything to its origin.
    auto div = [](float v, float by) { return by == 0.f ? 0.f : v / by; };
    return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

void Transform::SetPosition(Vector3 w) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(w) : w;
    PositionChanged();
}

void Transform::SetRotation(Quaternion q) {
    // World rotation is parent * local, so the parent's inverse goes on the left. Both branches
    // normalize, which keeps rounding from building up.
    localRotation_ = parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q.Normalized();
    PoseChanged();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    // Both are read before either is set. A half turn about z through x 1 takes a position at x 3
    // to 1 - 2 = -1.
    Vector3 p = position();
    Quaternion r = rotation();
    SetPosition(point + q * (p - point));
    SetRotation(q * r);
}

void Transform::RotateLocal(Vector3 localAxis, float degrees) {
    // Multiplying on the right turns about the object's own axes; RotateAround multiplies on the
    // left, for world axes.
    localRotation_ = (localRotation_ * Quaternion::AngleAxis(degrees, localAxis)).Normalized();
    PoseChanged();
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    // Walking up from the new parent also catches the transform itself. A cycle would make every
    // walk to the root endless.
    for (Transform* p = newParent; p; p = p->parent_) {
        if (p == this) {
            Log::Error("cannot make '" + gameObject().name() + "' a child of its own descendant");
            return;
        }
    }
    // The active state and world pose depend on the ancestors, so they are taken before the parent
    // changes.
    const bool wasActive = gameObject().activeInHierarchy();
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    // The whole subtree's watcher count moves along: taken off the old chain of ancestors, added
    // to the new one.
    const int watched = watchedBelow_;
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        parent_->CountWatchers(-watched);
    }
    parent_ = newParent;
    ForgetWorldPose();  // worked out under the old parent
    if (parent_) {
        parent_->children_.push_back(this);
        parent_->CountWatchers(watched);
    }
    if (keepWorldPose) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3{1, 1, 1};
        auto div = [](float v, float by) { return by == 0.f ? 0.f : v / by; };
        // World scale 6 under a parent scale of 2 gives local 3; a parent axis of scale 0 gives 0.
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    // Needed in both cases: localScale_ was written directly, and without keepWorldPose the
    // unchanged local pose now means another world pose.
    PoseChanged();
    GameObject& go = gameObject();
    if (go.live_ && go.IsAlive()) go.world().OnActiveChanged(go, wasActive);
}

// Looks at direct children only; the first match in child order wins, and null means none.
Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_)
        if (c->gameObject().name() == childName) return c;
    return nullptr;
}

// ---- GameObject ------------------------------------------------------------------------------

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    t->contactHooks_ = ContactHooksOf<Transform>();  // none: contacts are not its business
    components_.push_back(std::move(t));
    ++componentsAdded_;
}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > kLastLayer) {
        Log::Error("layer " + std::to_string(layer) + " of '" + name_ + "' is outside 0.." +
                   std::to_string(kLastLayer));
        return;
    }
    // Counts real changes only; setting the same layer again leaves the counter alone.
    if (layer_ != layer) ++layerChanges_;
    layer_ = layer;
}

bool GameObject::ActiveUpTheChain() const {
    for (const Transform* t = transform_; t; t = t->parent_)
        if (!t->gameObject_->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_ || !IsAlive()) return;
    // Read before the flag flips, so the world can compare old and new. Under an inactive parent
    // both are false.
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    if (live_) world_->OnActiveChanged(*this, was);
}

void GameObject::MarkSurvivesSceneLoad() { survives_ = true; }

// A mark on any ancestor covers the object, but its own mark does not cover its ancestors.
bool GameObject::SurvivesSceneLoad() const {
    for (const Transform* t = transform_; t; t = t->parent_)
        if (t->gameObject_->survives_) return true;
    return false;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner is set before the world hears of the component, so gameObject() is valid by then.
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    ++componentsAdded_;
    if (live_) world_->OnComponentAttached(raw);
}

Component* GameObject::AddComponentByName(std::string_view typeName) {
    const RegisteredType* info = TypeRegistry::Get().Find(typeName);
    // Assets share the registry but are not components; rejecting them here is what makes the
    // static_cast below valid.
    if (!info || info->isAsset || !info->create) {
        Log::Error("no component type named '" + std::string(typeName) + "'");
        return nullptr;
    }
    std::unique_ptr<Object> o = info->create();
    auto* c = static_cast<Component*>(o.release());
    Attach(std::unique_ptr<Component>(c));
    return c;
}

}  // namespace sf
