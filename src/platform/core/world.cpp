#include "platform/core/world.hpp"

#include <algorithm>
#include <type_traits>
#include <typeinfo>

#include "platform/core/log.hpp"
#include "platform/core/routine.hpp"
#include "platform/core/type_registry.hpp"

namespace sf {

namespace {
// Transform is final: a type comparison answers what a dynamic_cast would, at a fraction of its
// cost on the activation and adoption walks.
static_assert(std::is_final_v<Transform>);
bool IsTransform(const Component* c) { return typeid(*c) == typeid(Transform); }
bool RunsBefore(const Component* a, const Component* b) {
    if (a->ExecutionOrder() != b->ExecutionOrder()) return a->ExecutionOrder() < b->ExecutionOrder();
    return false;
}
const std::string kNoName;
}  // namespace

const std::string& Component::TypeName() const { return type_ ? type_->name : kNoName; }

World::World() : persistent_(std::make_unique<Scene>("Persistent", "", -1)) {
    components_.reserve(1024);
    iteration_.reserve(1024);
    for (auto& list : hooked_) list.reserve(256);
}

void World::Enlist(Component* c) {
    // Stable within an execution order: a new component goes after every one of its order.
    components_.insert(std::upper_bound(components_.begin(), components_.end(), c, RunsBefore), c);
    c->hooks_ = c->type_ ? c->type_->frameHooks : std::uint8_t{kEveryFrameHook};
    c->contactHooks_ = c->type_ ? c->type_->contactHooks : kEveryContactHook;
    for (FrameHook hook : {kFixedUpdateHook, kUpdateHook, kLateUpdateHook, kDrawGuiHook}) {
        if (!(c->hooks_ & hook)) continue;
        std::vector<Component*>& list = hooked_[HookList(hook)];
        list.insert(std::upper_bound(list.begin(), list.end(), c, RunsBefore), c);
    }
}

World::~World() {
    // Every object goes, as at the end of the game: destruction hooks run, memory is freed.
    for (auto& o : objects_)
        if (o->IsAlive() && !o->transform().parent()) DestroyRecursive(o.get());
    components_.clear();
    for (auto& list : hooked_) list.clear();
    objects_.clear();
}

Scene* World::AddScene(std::string name, std::string path, int buildIndex) {
    scenes_.push_back(std::make_unique<Scene>(std::move(name), std::move(path), buildIndex));
    current_ = scenes_.back().get();
    return current_;
}

GameObject* World::CreateObject(std::string name) {
    std::vector<std::unique_ptr<GameObject>> one;
    one.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* raw = one.back().get();
    Adopt(std::move(one), current_);
    return raw;
}

void World::OnComponentAttached(Component* c) {
    c->seq_ = nextSeq_++;
    if (!c->type_) c->type_ = TypeRegistry::Get().Find(typeid(*c));
    if (c->type_) c->executionOrder_ = c->type_->executionOrder;
    if (IsTransform(c)) {
        c->setUp_ = c->started_ = c->enabledNotified_ = true;
        return;
    }
    Enlist(c);
    if (c->gameObject().activeInHierarchy()) Activate(c);
}

void World::Adopt(std::vector<std::unique_ptr<GameObject>> objects, Scene* scene, bool setUpInactive) {
    ++lifeChanges_;
    std::vector<GameObject*> adopted;
    adopted.reserve(objects.size());
    for (auto& o : objects) {
        o->scene_ = scene;
        o->seq_ = nextSeq_++;
        adopted.push_back(o.get());
        objects_.push_back(std::move(o));
    }
    // From here on the world keeps each object's activeInHierarchy (the list runs parents first
    // or the chain is worked out whole, so either way it is right).
    for (GameObject* o : adopted) {
        o->activeInHierarchy_ = o->ActiveUpTheChain();
        o->live_ = true;
    }
    // Register every component first, without activation: set-up must see the whole scene.
    std::vector<Component*> fresh;
    for (GameObject* o : adopted) {
        for (auto& c : o->components_) {
            Component* raw = c.get();
            raw->seq_ = nextSeq_++;
            raw->type_ = TypeRegistry::Get().Find(typeid(*raw));
            if (raw->type_) raw->executionOrder_ = raw->type_->executionOrder;
            if (IsTransform(raw)) {
                raw->setUp_ = raw->started_ = raw->enabledNotified_ = true;
                continue;
            }
            Enlist(raw);
            fresh.push_back(raw);
        }
    }
    std::stable_sort(fresh.begin(), fresh.end(), RunsBefore);
    // Set-up of every active component (of every one, for a copy made during play), then the
    // activation notifications.
    for (Component* c : fresh) {
        if (!c->IsAlive() || c->setUp_ || (!setUpInactive && !c->gameObject().activeInHierarchy())) continue;
        c->setUp_ = true;
        c->SetUp();
    }
    for (Component* c : fresh) {
        if (!c->IsAlive() || !c->gameObject().activeInHierarchy()) continue;
        Activate(c);
    }
}

void World::Activate(Component* c) {
    if (!c->setUp_) {
        c->setUp_ = true;
        c->SetUp();
    }
    if (!c->IsAlive() || !c->gameObject().activeInHierarchy()) return;
    if (!c->enabledNotified_) {
        c->enabledNotified_ = true;
        c->Enabled();
    }
    if (c->IsAlive() && !c->started_ && !c->startPending_) {
        c->startPending_ = true;
        pendingStarts_.push_back(c);
    }
}

void World::Deactivate(Component* c) {
    ++c->routineEpoch_;  // every routine it owns ends here
    if (c->enabledNotified_) {
        c->enabledNotified_ = false;
        c->Disabled();
    }
}

void World::CollectHierarchy(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children()) CollectHierarchy(child->gameObject(), out);
}

void World::OnActiveChanged(GameObject& root, bool wasActiveInHierarchy) {
    const bool now = root.ActiveUpTheChain();
    if (now == wasActiveInHierarchy) return;
    ++lifeChanges_;
    // Objects whose own switch is off are inactive either way; the walk skips them. The lists
    // are kept per nesting depth (a hook may switch other objects), so switching allocates
    // nothing once warm.
    if (activationDepth_ == activationScratch_.size()) activationScratch_.push_back(std::make_unique<ActivationScratch>());
    ActivationScratch& scratch = *activationScratch_[activationDepth_];
    ++activationDepth_;
    struct Leave {
        std::size_t& depth;
        ~Leave() { --depth; }
    } leave{activationDepth_};
    std::vector<GameObject*>& objs = scratch.objects;
    std::vector<GameObject*>& stack = scratch.stack;
    objs.clear();
    stack.clear();
    stack.push_back(&root);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o != &root && !o->activeSelf_) continue;  // inactive before and after
        o->activeInHierarchy_ = now;
        objs.push_back(o);
        auto& kids = o->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    for (GameObject* o : objs) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!c->IsAlive() || IsTransform(c)) continue;
            if (now) {
                if (o->activeInHierarchy()) Activate(c);
            } else {
                Deactivate(c);
            }
        }
    }
}

void World::RunPendingStarts() {
    while (!pendingStarts_.empty()) {
        startBatch_.swap(pendingStarts_);
        // A component destroyed while it waited (switched on in the frame that ended with a
        // scene load) may be freed already: it is dropped before the sort looks at it.
        std::erase_if(startBatch_, [](const Ref<Component>& r) { return !r; });
        // (order, creation) is a total order, so a plain sort keeps it, with no buffer to allocate.
        std::sort(startBatch_.begin(), startBatch_.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
            const Component* x = a.Raw();
            const Component* y = b.Raw();
            if (x->ExecutionOrder() != y->ExecutionOrder()) return x->ExecutionOrder() < y->ExecutionOrder();
            return x->seq_ < y->seq_;
        });
        for (auto& ref : startBatch_) {
            Component* c = ref.Get();
            if (!c) continue;
            c->startPending_ = false;
            if (c->started_ || !c->gameObject().activeInHierarchy()) continue;
            c->started_ = true;
            c->Start();
        }
        startBatch_.clear();
    }
}

void World::DestroyRecursive(GameObject* obj) {
    const bool active = obj->live_ && obj->activeInHierarchy();
    for (Transform* child : obj->transform().children()) DestroyRecursive(&child->gameObject());
    for (auto& c : obj->components_) {
        if (!c->IsAlive()) continue;
        if (active) Deactivate(c.get());
        else ++c->routineEpoch_;
        if (c->setUp_ && obj->live_) c->Destroyed();
        c->MarkDead();
    }
    obj->MarkDead();
    hasDestroyed_ = true;
    ++lifeChanges_;
}

void World::Destroy(GameObject* obj) {
    if (!obj || !obj->IsAlive()) return;
    DestroyRecursive(obj);
    if (Transform* p = obj->transform().parent()) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &obj->transform()), sib.end());
        p->CountWatchers(-obj->transform().watchedBelow_);
        obj->transform().parent_ = nullptr;
        obj->transform().ForgetWorldPose();
    }
}

void World::Destroy(Component* c) {
    if (!c || !c->IsAlive()) return;
    if (IsTransform(c)) {
        Log::Error("a transform cannot be destroyed on its own; destroy its object instead");
        return;
    }
    if (c->gameObject().activeInHierarchy()) Deactivate(c);
    if (c->setUp_) c->Destroyed();
    c->MarkDead();
    hasDestroyed_ = true;
    ++lifeChanges_;
}

void World::FreeDestroyed() {
    if (!hasDestroyed_) return;
    hasDestroyed_ = false;
    components_.erase(std::remove_if(components_.begin(), components_.end(), [](Component* c) { return !c->IsAlive(); }),
                      components_.end());
    for (auto& list : hooked_) std::erase_if(list, [](Component* c) { return !c->IsAlive(); });
    for (auto& o : objects_) {
        if (!o->IsAlive()) continue;
        auto& cs = o->components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](const std::unique_ptr<Component>& c) { return !c->IsAlive(); }),
                 cs.end());
    }
    // Dead objects' transforms were unlinked from live parents when destroyed; unlink any
    // live child that a dead parent still lists (there are none: children die with parents).
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& o) { return !o->IsAlive(); }),
                   objects_.end());
}

void World::UnloadScenes() {
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (o->IsAlive() && !o->transform().parent() && !o->SurvivesSceneLoad()) roots.push_back(o.get());
    for (GameObject* o : roots) Destroy(o);
    for (auto& o : objects_)
        if (o->IsAlive()) o->scene_ = persistent_.get();
    FreeDestroyed();
    scenes_.clear();
    current_ = nullptr;
}

void World::DestroyAll() {
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (o->IsAlive() && !o->transform().parent()) roots.push_back(o.get());
    for (GameObject* o : roots) Destroy(o);
    FreeDestroyed();
    scenes_.clear();
    current_ = nullptr;
}

GameObject* World::FindObjectByContentId(std::string_view id) const {
    for (auto& o : objects_)
        if (o->IsAlive() && o->contentId_ == id) return o.get();
    return nullptr;
}

GameObject* World::FindObjectByName(std::string_view name) const {
    for (auto& o : objects_)
        if (o->IsAlive() && o->name_ == name) return o.get();
    return nullptr;
}

}  // namespace sf
