#include "platform/scene/event_system.hpp"

#include <algorithm>

#include "platform/core/game_object.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/physics_system.hpp"

namespace sf {

namespace {

std::vector<Canvas*>& CanvasScratch() {
    static thread_local std::vector<Canvas*> canvases;  // reused: no allocation once grown
    return canvases;
}

// Calls fn on every live component of obj. Release notifications reach an object that was
// switched off while pressed, so a hold button never stays down.
template <class Fn>
void Notify(GameObject* obj, bool evenIfInactive, Fn&& fn) {
    if (!IsAlive(obj) || (!evenIfInactive && !obj->activeInHierarchy())) return;
    const auto& components = obj->components();
    // Index loop: a handler may add components to the object.
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c->IsAlive() && c->IsStarted()) fn(*c);
    }
}

std::unique_ptr<RuntimeSystem> MakeEventSystem(Runtime& rt) {
    return std::make_unique<UiEventSystem>(rt);
}
[[maybe_unused]] const bool kRegistered = RegisterRuntimeSystem(290, &MakeEventSystem);

std::unique_ptr<RuntimeSystem> MakeColliderPointerSystem(Runtime& rt) {
    return std::make_unique<ColliderPointerSystem>(rt);
}
[[maybe_unused]] const bool kColliderPointerRegistered = RegisterRuntimeSystem(295, &MakeColliderPointerSystem);

}  // namespace

UiEventSystem::UiEventSystem(Runtime& rt) : rt_(rt) {
    targets_.reserve(InputState::kMaxPointers + 1);
}

UiEventSystem* UiEventSystem::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->FindSystem<UiEventSystem>() : nullptr;
}

void UiEventSystem::SceneLoaded() {
    for (Slot& s : slots_) s = Slot{};
    selected_ = nullptr;
}

GameObject* UiEventSystem::Raycast(float x, float y) {
    GameObject* hit = nullptr;
    VisitUi(rt_.world(), CanvasScratch(), [&](UiGraphic& g, float) {
        if (g.Raycastable() && g.Rect().Contains(x, y)) hit = &g.gameObject();  // later is on top
    });
    return hit;
}

GameObject* UiEventSystem::PressedBy(int pointerId) const {
    for (const Slot& s : slots_)
        if (s.id == pointerId) return s.pressed.Get();
    return nullptr;
}

UiEventSystem::Slot* UiEventSystem::SlotFor(int id) {
    for (Slot& s : slots_)
        if (s.id == id) return &s;
    for (Slot& s : slots_)
        if (s.id == -1) {
            s = Slot{};
            s.id = id;
            return &s;
        }
    return nullptr;
}

void UiEventSystem::SendUpdateSelected() {
    targets_.clear();
    auto add = [&](GameObject* obj) {
        if (obj && std::find(targets_.begin(), targets_.end(), obj) == targets_.end())
            targets_.push_back(obj);
    };
    add(selected_.Get());
    for (const Slot& s : slots_)
        if (s.id != -1) add(s.pressed.Get());
    for (GameObject* obj : targets_) Notify(obj, false, [](Component& c) { c.UpdateSelected(); });
}

void UiEventSystem::PointerPhase() {
    SendUpdateSelected();

    for (const PointerState& p : rt_.input().pointers()) {
        if (p.id < 0) continue;
        Slot* slot = SlotFor(p.id);
        if (!slot) continue;
        const Vector3 at{p.x, p.y, 0};
        PointerEvent e;
        e.pointerId = p.id;
        e.position = at;

        if (p.wentDown) {
            GameObject* hit = Raycast(p.x, p.y);
            slot->pressed = hit;
            slot->over = hit;
            slot->pressPosition = at;
            slot->last = at;
            e.pressPosition = at;
            selected_ = hit;
            Notify(hit, false, [&](Component& c) { c.PointerEnter(e); });
            Notify(hit, false, [&](Component& c) { c.PointerDown(e); });
        } else if (p.down && !(at == slot->last)) {
            e.pressPosition = slot->pressPosition;
            e.delta = at - slot->last;
            slot->last = at;
            GameObject* over = Raycast(p.x, p.y);
            if (over != slot->over.Get()) {
                Notify(slot->over.Get(), false, [&](Component& c) { c.PointerExit(e); });
                slot->over = over;
                Notify(over, false, [&](Component& c) { c.PointerEnter(e); });
            }
            Notify(slot->pressed.Get(), false, [&](Component& c) {
                if (auto* d = dynamic_cast<PointerDragReceiver*>(&c)) d->PointerDrag(e);
            });
        }

        if (p.wentUp) {
            e.pressPosition = slot->pressPosition;
            e.delta = at - slot->last;
            GameObject* pressed = slot->pressed.Get();
            GameObject* over = Raycast(p.x, p.y);
            Notify(pressed, true, [&](Component& c) { c.PointerUp(e); });
            if (pressed && over == pressed && !p.cancelled)
                Notify(pressed, false, [&](Component& c) { c.PointerClick(e); });
            Notify(slot->over.Get(), false, [&](Component& c) { c.PointerExit(e); });
            *slot = Slot{};
        }
    }
    // Pointers that vanished without a release (a new scene cleared the input) free their slot.
    for (Slot& s : slots_) {
        if (s.id == -1) continue;
        bool present = false;
        for (const PointerState& p : rt_.input().pointers())
            present = present || (p.id == s.id && p.down);
        if (!present) s = Slot{};
    }
}

// ---- ColliderPointerSystem ---------------------------------------------------------------------

void ColliderPointerSystem::SceneLoaded() {
    pointer_ = -1;
    over_ = nullptr;
    pressed_ = nullptr;
}

GameObject* ColliderPointerSystem::Raycast(float x, float y) {
    Camera* camera = Camera::Main();
    PhysicsSystem* physics = PhysicsSystem::Current();
    if (!camera || !physics) return nullptr;
    const Vector3 at = camera->ScreenToWorldPoint({x, y, 0});
    const float cameraZ = camera->transform().position().z;

    GameObject* best = nullptr;
    float bestDistance = 0;
    for (PhysicsFamily family : {PhysicsFamily::Standard, PhysicsFamily::Flat}) {
        std::array<Collider*, 16> found{};
        const int n =
            physics->Scene(family).OverlapPoint(at, kEveryLayer, found.data(), static_cast<int>(found.size()));
        for (int i = 0; i < n; ++i) {
            GameObject& obj = found[i]->gameObject();
            const float distance = obj.transform().position().z - cameraZ;
            if (!best || distance < bestDistance) {
                best = &obj;
                bestDistance = distance;
            }
        }
    }
    return best;
}

void ColliderPointerSystem::PointerPhase() {
    const PointerState* p = nullptr;
    for (const PointerState& s : rt_.input().pointers())
        if (s.id >= 0 && s.id == pointer_) p = &s;
    if (!p) {  // the followed pointer is gone (or there was none): follow the next press
        pointer_ = -1;
        over_ = nullptr;
        pressed_ = nullptr;
        for (const PointerState& s : rt_.input().pointers())
            if (s.id >= 0 && s.wentDown) {
                p = &s;
                pointer_ = s.id;
                break;
            }
    }
    if (!p) return;

    GameObject* hit = Raycast(p->x, p->y);
    if (hit != over_.Get()) {
        Notify(over_.Get(), false, [](Component& c) { c.MouseExit(); });
        over_ = hit;
        Notify(hit, false, [](Component& c) { c.MouseEnter(); });
    }
    if (p->wentDown) {
        pressed_ = hit;
        Notify(hit, false, [](Component& c) { c.MouseDown(); });
    } else if (p->down) {
        Notify(pressed_.Get(), false, [](Component& c) { c.MouseDrag(); });
    }
    Notify(over_.Get(), false, [](Component& c) { c.MouseOver(); });

    if (p->wentUp) {
        GameObject* pressed = pressed_.Get();
        Notify(pressed, false, [](Component& c) { c.MouseUp(); });
        if (pressed && pressed == hit && !p->cancelled)
            Notify(pressed, false, [](Component& c) { c.MouseUpAsButton(); });
        Notify(over_.Get(), false, [](Component& c) { c.MouseExit(); });
        pointer_ = -1;
        over_ = nullptr;
        pressed_ = nullptr;
    }
}

}  // namespace sf
