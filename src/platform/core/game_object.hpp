#pragma once
// GameObject and Transform: the scene graph.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/math.hpp"

namespace sf {

class Scene;
class World;

// Local position, rotation and scale, a parent and children. The world pose is computed
// from the chain of parents when asked.
class Transform;

// Told when a transform's world pose may have changed: it or one of its parents was moved,
// turned, scaled or re-parented. The physics scene watches the transforms of its bodies and
// static colliders this way, so a step looks only at those that moved.
class PoseWatcher {
public:
    virtual void PoseMayHaveChanged() = 0;

protected:
    ~PoseWatcher() = default;

private:
    friend class Transform;
    PoseWatcher* nextWatcher_ = nullptr;
};

class Transform final : public Component {
public:
    // Room for children up front: the pooled effects re-parented to a spawn point during play
    // (a level's bounce point holds its puffs, boost and dash trails, ten or more) then cost no
    // allocation.
    Transform() { children_.reserve(16); }

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vector3 s);

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(Vector3 worldPosition);
    void SetRotation(Quaternion worldRotation);
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }
    Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
    Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }

    // Turns about the world point `point`, around the world axis `axis`, by `degrees`.
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    // Turns about an axis given in this transform's own (local) space.
    void RotateLocal(Vector3 localAxis, float degrees);

    Transform* parent() const { return parent_; }
    // Re-parents; with keepWorldPose the object stays where it is in the world.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* Find(std::string_view childName) const;  // direct children by name

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    // A watcher is told of every change to this transform's world pose until it is removed;
    // remove it before it goes.
    void AddPoseWatcher(PoseWatcher& w);
    void RemovePoseWatcher(PoseWatcher& w);

private:
    friend class GameObject;
    friend class World;
    // Forgets the world pose of this transform and of every transform below it, and tells their
    // watchers; telling is free where nothing below is watched.
    void PoseChanged() {
        ForgetWorldPose();
        if (watchedBelow_ != 0) TellWatchers();
    }
    // The same for a move that keeps the rotation and scale: the world rotations and scales here
    // and below stay as they were worked out, only the positions are worked out again.
    void PositionChanged() {
        ForgetWorldPosition();
        if (watchedBelow_ != 0) TellWatchers();
    }
    void TellWatchers();
    // Adds delta to the watcher count of this transform and every parent.
    void CountWatchers(int delta);
    // The world pose, worked out from the parent's when it was forgotten: the position, and the
    // rotation and scale (the turn), which a move alone leaves as they are. A forgotten position
    // has only forgotten positions below it, and a forgotten turn only forgotten turns, so
    // forgetting stops where it finds them forgotten.
    void ForgetWorldPose() {
        if (!worldKnown_ && !turnKnown_) return;
        worldKnown_ = turnKnown_ = false;
        for (Transform* child : children_) child->ForgetWorldPose();
    }
    void ForgetWorldPosition() {
        if (!worldKnown_) return;
        worldKnown_ = false;
        for (Transform* child : children_) child->ForgetWorldPosition();
    }
    void KnowWorldPose() const {
        if (!worldKnown_) WorkOutWorldPose();
    }
    void KnowWorldTurn() const {
        if (!turnKnown_) WorkOutWorldPose();
    }
    void WorkOutWorldPose() const;
    PoseWatcher* watchers_ = nullptr;
    int watchedBelow_ = 0;  // watchers of this transform and of all below it
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable bool worldKnown_ = false;  // the whole world pose (the turn is known too)
    mutable bool turnKnown_ = false;   // the world rotation and scale
    mutable Vector3 worldPosition_{};
    mutable Quaternion worldRotation_{};
    mutable Vector3 worldScale_{1, 1, 1};
    // The world turn is no turn and the world scale 1 on every axis (known with the turn), so a
    // point goes to and from world space by the world position alone.
    mutable bool worldPlain_ = true;
};

class GameObject final : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer);
    // Rises whenever any object's layer changes, so a system that follows layers looks again
    // only then.
    static std::uint64_t LayerChanges() { return layerChanges_; }
    // The object's id in its content file ("" for objects made by code).
    const std::string& contentId() const { return contentId_; }
    // Rises with every object the world takes in: the order of World::objects().
    std::uint64_t Sequence() const { return seq_; }

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }

    bool activeSelf() const { return activeSelf_; }
    // Its own switch and every parent's are on. Kept by the world for the objects it holds (read
    // every frame for every component), worked out from the parents for the others.
    bool activeInHierarchy() const { return live_ ? activeInHierarchy_ : ActiveUpTheChain(); }
    void SetActive(bool active);

    Scene* scene() const { return scene_; }
    World& world() const { return *world_; }
    // Keeps this object (and its children) alive across scene loads.
    void MarkSurvivesSceneLoad();
    bool SurvivesSceneLoad() const;

    // Components.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponentByName(std::string_view typeName);
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // How many components were ever added to this object: a component found by type stays the
    // first of its type while it lives, and none is found where none was until this changes.
    std::uint64_t componentsAdded() const { return componentsAdded_; }

    // Attaches a component made elsewhere (the content loader).
    void Attach(std::unique_ptr<Component> c);

private:
    friend class World;
    friend class Transform;
    friend class ContentLibrary;
    friend struct ContentBuilder;
    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::string contentId_;
    int layer_ = 0;
    static inline std::uint64_t layerChanges_ = 0;
    bool ActiveUpTheChain() const;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // for live objects: ActiveUpTheChain(), kept by the world
    bool survives_ = false;
    bool live_ = false;  // adopted by the world (objects being built from content are not yet)
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::uint64_t componentsAdded_ = 0;
    std::shared_ptr<const void> sourceDoc_;  // the content this object was made from (for copies)
    std::uint64_t seq_ = 0;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) out.push_back(t);
    for (Transform* child : transform_->children())
        child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
}

inline Transform& Component::transform() const { return gameObject_->transform(); }

// The first live component of type T on an object, looked for again only when the one found has
// gone or, where none was found, when the object gained a component since.
template <class T>
class ComponentMemo {
public:
    T* Of(const GameObject& o) const {
        if (T* t = found_.Get()) return t;
        if (!found_.Raw() && looked_ && seen_ == o.componentsAdded()) return nullptr;
        found_ = o.GetComponent<T>();
        seen_ = o.componentsAdded();
        looked_ = true;
        return found_.Get();
    }

private:
    mutable Ref<T> found_;
    mutable std::uint64_t seen_ = 0;
    mutable bool looked_ = false;
};

}  // namespace sf
