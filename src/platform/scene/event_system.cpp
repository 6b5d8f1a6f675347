#include "platform/scene/event_system.hpp"

#include <algorithm>

#include "platform/core/game_object.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/drawing.hpp"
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

namespace {

// Which of the root canvases (in draw order) draws and hits the graphics of obj: the last one
// whose object is the nearest at or above obj that holds one (the walk of a canvas leaves a
// nested canvas that sorts itself to that canvas's own turn). -1: none draws obj.
int RootOf(const GameObject& obj, const std::vector<Canvas*>& roots) {
    for (const Transform* t = &obj.transform(); t; t = t->parent())
        for (std::size_t i = roots.size(); i-- > 0;)
            if (&roots[i]->gameObject() == &t->gameObject()) return static_cast<int>(i);
    return -1;
}

int Depth(const Transform* t) {
    int d = 0;
    for (; t->parent(); t = t->parent()) ++d;
    return d;
}

std::size_t IndexIn(const auto& list, const auto* item) {
    std::size_t i = 0;
    while (i < list.size() && &*list[i] != item) ++i;
    return i;
}

// Whether the walk of one canvas's hierarchy visits a after b: an object's graphics in their
// order on it, then its children's in theirs, depth first.
bool WalkedAfter(const UiGraphic& a, const UiGraphic& b) {
    const Transform* ta = &a.gameObject().transform();
    const Transform* tb = &b.gameObject().transform();
    if (ta == tb) {
        const auto& components = a.gameObject().components();
        return IndexIn(components, static_cast<const Component*>(&a)) >
               IndexIn(components, static_cast<const Component*>(&b));
    }
    int da = Depth(ta), db = Depth(tb);
    bool aDeeper = da > db;
    for (; da > db; --da) ta = ta->parent();
    for (; db > da; --db) tb = tb->parent();
    if (ta == tb) return aDeeper;  // one is inside the other: the inner one comes later
    while (ta->parent() != tb->parent()) {
        ta = ta->parent();
        tb = tb->parent();
    }
    const auto& siblings = ta->parent()->children();
    return IndexIn(siblings, ta) > IndexIn(siblings, tb);
}

}  // namespace

GameObject* UiEventSystem::Raycast(float x, float y) {
    std::vector<Canvas*>& roots = CanvasScratch();
    DrawingSystem* drawing = DrawingSystem::Current();
    if (!drawing || &drawing->world() != &rt_.world()) {
        // No lists to look in: the whole UI, walked in draw order.
        GameObject* hit = nullptr;
        VisitUi(rt_.world(), roots, [&](UiGraphic& g, float) {
            if (g.Raycastable() && g.Rect().Contains(x, y)) hit = &g.gameObject();  // later is on top
        });
        return hit;
    }
    // The graphics that take this pointer, and of those the one drawn last: the one on top.
    drawing->RootCanvases(roots);
    const UiGraphic* top = nullptr;
    int topRoot = -1;
    for (const UiGraphic* g : drawing->UiGraphics()) {
        if (!g->IsAlive() || !g->IsStarted() || !g->gameObject().activeInHierarchy()) continue;
        if (!g->Raycastable() || !g->Rect().Contains(x, y)) continue;
        const int root = RootOf(g->gameObject(), roots);
        if (root < 0 || root < topRoot) continue;
        if (root > topRoot || WalkedAfter(*g, *top)) {
            top = g;
            topRoot = root;
        }
    }
    return top ? &top->gameObject() : nullptr;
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
    // No pointer on the screen and none held an element: the selected one hears its frame, and
    // nothing else is looked at.
    if (!rt_.input().AnyPointer() && std::all_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.id == -1; })) {
        Notify(selected_.Get(), false, [](Component& c) { c.UpdateSelected(); });
        return;
    }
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
    if (pointer_ < 0 && !rt_.input().AnyPointer()) return;  // nothing followed, nothing to follow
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
