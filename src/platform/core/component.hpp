#pragma once
// Component: the base of every game component. It knows its object, receives the lifecycle,
// contact and pointer hooks, and starts timed routines and delayed own calls.
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/core/object.hpp"

namespace sf {

// The per-frame hooks the world calls on every active component that has them.
enum FrameHook : std::uint8_t {
    kFixedUpdateHook = 1,
    kUpdateHook = 2,
    kLateUpdateHook = 4,
    kDrawGuiHook = 8,
    kEveryFrameHook = 15,
};

// The contact hooks a component type declares, one bit for each kind of contact event in the
// order the physics world reports them (trigger enter, stay, exit; collision begin, stay, end),
// the standard family's in bits 0-5 and the 2D family's in bits 6-11.
using ContactHooks = std::uint16_t;
inline constexpr ContactHooks kEveryContactHook = 0x0fff;

class GameObject;
class Transform;
class Collider;
struct Collision;
struct PointerEvent;
class Routine;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    // The registered type name ("AudioSource"), empty for unregistered types.
    const std::string& TypeName() const;

    // Lifecycle hooks, in the order the runtime calls them.
    virtual void SetUp() {}          // once, when the object is first active (every component of a
                                     // loaded scene is set up before any starts)
    virtual void Enabled() {}        // each time the object becomes active
    virtual void Start() {}          // once, before the first fixed step or frame
    virtual void FixedUpdate() {}    // every fixed physics step
    virtual void Update() {}         // every frame
    virtual void LateUpdate() {}     // every frame, after Update and routines
    virtual void Disabled() {}       // each time the object becomes inactive
    virtual void Destroyed() {}      // once, when destroyed (also with its scene)
    virtual void DrawGui() {}        // every pass of the overlay GUI
    virtual void ApplicationPause(bool paused) {}  // focus lost (true) and regained (false)

    // Contact hooks (3D-family notifications, the ones game code uses).
    virtual void TriggerEntered(Collider& other) {}
    virtual void TriggerStays(Collider& other) {}
    virtual void TriggerLeft(Collider& other) {}
    virtual void CollisionBegins(const Collision& c) {}
    virtual void CollisionStays(const Collision& c) {}
    virtual void CollisionEnds(const Collision& c) {}
    // 2D-family notifications (contact relays only).
    virtual void TriggerEntered2D(Collider& other) {}
    virtual void TriggerStays2D(Collider& other) {}
    virtual void TriggerLeft2D(Collider& other) {}
    virtual void CollisionBegins2D(const Collision& c) {}
    virtual void CollisionStays2D(const Collision& c) {}
    virtual void CollisionEnds2D(const Collision& c) {}

    // UI pointer notifications on UI elements.
    virtual void PointerDown(const PointerEvent& e) {}
    virtual void PointerUp(const PointerEvent& e) {}
    virtual void PointerClick(const PointerEvent& e) {}
    virtual void PointerEnter(const PointerEvent& e) {}
    virtual void PointerExit(const PointerEvent& e) {}
    virtual void UpdateSelected() {}  // every frame while this element is the selected one
    // Pointer notifications on an object's collider.
    virtual void MouseDown() {}
    virtual void MouseUp() {}
    virtual void MouseUpAsButton() {}
    virtual void MouseEnter() {}
    virtual void MouseOver() {}
    virtual void MouseDrag() {}
    virtual void MouseExit() {}

    // Starts a timed routine owned by this component: it runs at once up to its first
    // suspension, and ends without running further when this object is deactivated or destroyed.
    void StartRoutine(Routine routine);
    // Runs Fn on this component once, after `seconds` of scaled game time. Survives
    // deactivation; dropped when the component is destroyed. A later call cancels nothing.
    template <auto Fn>
    void Invoke(float seconds);

    // Runtime bookkeeping.
    std::uint32_t RoutineEpoch() const { return routineEpoch_; }
    bool IsSetUp() const { return setUp_; }
    bool IsStarted() const { return started_; }
    int ExecutionOrder() const { return executionOrder_; }
    // Rises with every component the world takes in: within an object, the components' order.
    std::uint64_t Sequence() const { return seq_; }
    // The frame hooks this component's type declares (FrameHook bits); every hook for types the
    // registry does not know. The world calls a hook only on components that declare it.
    std::uint8_t FrameHooks() const { return hooks_; }
    // The contact hooks this component's type declares (every one for types the registry does
    // not know); the physics scene calls only those.
    ContactHooks ContactHooksDeclared() const { return contactHooks_; }

private:
    friend class World;
    friend class GameObject;
    void InvokeThunk(void (*thunk)(Component*), float seconds);

    GameObject* gameObject_ = nullptr;
    const struct RegisteredType* type_ = nullptr;
    std::uint64_t seq_ = 0;
    std::uint32_t routineEpoch_ = 0;
    int executionOrder_ = 0;
    std::uint8_t hooks_ = kEveryFrameHook;
    ContactHooks contactHooks_ = kEveryContactHook;
    bool setUp_ = false;
    bool started_ = false;
    bool enabledNotified_ = false;
    bool startPending_ = false;
};

namespace detail {
template <class T>
struct MemberClass;
template <class C, class R>
struct MemberClass<R (C::*)()> {
    using type = C;
};
}  // namespace detail

// The frame hooks type T declares itself or takes from a base below Component: a hook that no
// class between Component and T declares is Component's empty one, and is never called.
template <class T>
constexpr std::uint8_t FrameHooksOf() {
    if constexpr (!std::is_base_of_v<Component, T>) {
        return 0;
    } else {
        using Empty = void (Component::*)();
        std::uint8_t hooks = 0;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Empty>) hooks |= kFixedUpdateHook;
        if constexpr (!std::is_same_v<decltype(&T::Update), Empty>) hooks |= kUpdateHook;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Empty>) hooks |= kLateUpdateHook;
        if constexpr (!std::is_same_v<decltype(&T::DrawGui), Empty>) hooks |= kDrawGuiHook;
        return hooks;
    }
}

// The contact hooks type T declares itself or takes from a base below Component, as
// FrameHooksOf does for the frame hooks.
template <class T>
constexpr ContactHooks ContactHooksOf() {
    if constexpr (!std::is_base_of_v<Component, T>) {
        return 0;
    } else {
        using OnCollider = void (Component::*)(Collider&);
        using OnCollision = void (Component::*)(const Collision&);
        ContactHooks hooks = 0;
        if constexpr (!std::is_same_v<decltype(&T::TriggerEntered), OnCollider>) hooks |= 1u << 0;
        if constexpr (!std::is_same_v<decltype(&T::TriggerStays), OnCollider>) hooks |= 1u << 1;
        if constexpr (!std::is_same_v<decltype(&T::TriggerLeft), OnCollider>) hooks |= 1u << 2;
        if constexpr (!std::is_same_v<decltype(&T::CollisionBegins), OnCollision>) hooks |= 1u << 3;
        if constexpr (!std::is_same_v<decltype(&T::CollisionStays), OnCollision>) hooks |= 1u << 4;
        if constexpr (!std::is_same_v<decltype(&T::CollisionEnds), OnCollision>) hooks |= 1u << 5;
        if constexpr (!std::is_same_v<decltype(&T::TriggerEntered2D), OnCollider>) hooks |= 1u << 6;
        if constexpr (!std::is_same_v<decltype(&T::TriggerStays2D), OnCollider>) hooks |= 1u << 7;
        if constexpr (!std::is_same_v<decltype(&T::TriggerLeft2D), OnCollider>) hooks |= 1u << 8;
        if constexpr (!std::is_same_v<decltype(&T::CollisionBegins2D), OnCollision>) hooks |= 1u << 9;
        if constexpr (!std::is_same_v<decltype(&T::CollisionStays2D), OnCollision>) hooks |= 1u << 10;
        if constexpr (!std::is_same_v<decltype(&T::CollisionEnds2D), OnCollision>) hooks |= 1u << 11;
        return hooks;
    }
}

template <auto Fn>
void Component::Invoke(float seconds) {
    using C = typename detail::MemberClass<decltype(Fn)>::type;
    InvokeThunk([](Component* c) { (static_cast<C*>(c)->*Fn)(); }, seconds);
}

}  // namespace sf
