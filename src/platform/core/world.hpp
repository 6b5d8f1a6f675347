#pragma once
// World: every live object, in creation order, with the lifecycle that drives their components.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.hpp"

namespace sf {

class Scene {
public:
    Scene(std::string name, std::string path, int buildIndex)
        : name_(std::move(name)), path_(std::move(path)), buildIndex_(buildIndex) {}
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    int buildIndex() const { return buildIndex_; }

private:
    std::string name_, path_;
    int buildIndex_;
};

class World {
public:
    World();
    ~World();

    // A new, active, top-level object in the current scene (set up at once).
    GameObject* CreateObject(std::string name);
    void Destroy(GameObject* obj);
    void Destroy(Component* c);

    // Finds the first component of type T among all loaded objects (inactive ones on request).
    template <class T>
    T* FindComponent(bool includeInactive = false) const;
    template <class T>
    void FindComponents(std::vector<T*>& out, bool includeInactive = false) const;
    GameObject* FindObjectByContentId(std::string_view id) const;
    GameObject* FindObjectByName(std::string_view name) const;

    // Lifecycle, called by the frame loop.
    void RunPendingStarts();
    template <class Fn>
    void ForEachActiveComponent(Fn&& fn);  // in execution order, skipping dead or inactive ones
    // The same over the components that declare `hook` only (see FrameHooksOf): the frame loop's
    // passes, which so never visit the many components that have nothing to do in them.
    template <class Fn>
    void ForEachActiveComponent(FrameHook hook, Fn&& fn);
    void FreeDestroyed();
    // Destroys every object that does not survive scene loads.
    void UnloadScenes();
    // Destroys every object, survivors included (the end of the game).
    void DestroyAll();

    // Content loading: takes freshly made objects (not yet live), registers them and runs
    // set-up, then activation notifications, for every active one.
    // set-up, then activation notifications, for every active one. A copy made during play is
    // set up whole at once, switched-off parts included, so that using it later costs nothing.
    void Adopt(std::vector<std::unique_ptr<GameObject>> objects, Scene* scene, bool setUpInactive = false);
    Scene* AddScene(std::string name, std::string path, int buildIndex);
    Scene* CurrentScene() const { return current_; }
    Scene* PersistentScene() const { return persistent_.get(); }

    std::size_t ObjectCount() const { return objects_.size(); }
    // Rises whenever objects are taken in, switched on or off, or anything is destroyed: a list
    // of what is alive and active, kept from an earlier count, still holds while it is the same.
    std::uint64_t LifeChanges() const { return lifeChanges_; }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // Called by GameObject.
    void OnComponentAttached(Component* c);
    void OnActiveChanged(GameObject& root, bool wasActiveInHierarchy);

private:
    void Activate(Component* c);
    void Deactivate(Component* c);
    void DestroyRecursive(GameObject* obj);
    void CollectHierarchy(GameObject& root, std::vector<GameObject*>& out);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // execution order: (order, creation)
    static constexpr int kHookLists = 4;
    static int HookList(FrameHook hook) {
        return hook == kFixedUpdateHook ? 0 : hook == kUpdateHook ? 1 : hook == kLateUpdateHook ? 2 : 3;
    }
    void Enlist(Component* c);            // into components_ and the lists of its hooks
    std::vector<Component*> hooked_[kHookLists];  // per frame hook, in execution order
    std::vector<Component*> iteration_;   // reused snapshot while hooks run
    std::uint64_t lifeChanges_ = 0;
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Ref<Component>> startBatch_;
    std::vector<GameObject*> scratch_;
    struct ActivationScratch {
        std::vector<GameObject*> objects, stack;
    };
    std::vector<std::unique_ptr<ActivationScratch>> activationScratch_;
    std::size_t activationDepth_ = 0;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* current_ = nullptr;
    std::uint64_t nextSeq_ = 1;
    bool hasDestroyed_ = false;
};

template <class T>
T* World::FindComponent(bool includeInactive) const {
    for (auto& o : objects_) {
        if (!o->IsAlive() || (!includeInactive && !o->activeInHierarchy())) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
void World::FindComponents(std::vector<T*>& out, bool includeInactive) const {
    for (auto& o : objects_) {
        if (!o->IsAlive() || (!includeInactive && !o->activeInHierarchy())) continue;
        for (auto& c : o->components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) out.push_back(t);
    }
}

template <class Fn>
void World::ForEachActiveComponent(Fn&& fn) {
    iteration_.assign(components_.begin(), components_.end());
    for (Component* c : iteration_) {
        // Components destroyed earlier in this pass are still in memory until FreeDestroyed.
        if (!c->IsAlive() || !c->started_ || !c->gameObject_->activeInHierarchy()) continue;
        fn(*c);
    }
}

template <class Fn>
void World::ForEachActiveComponent(FrameHook hook, Fn&& fn) {
    const std::vector<Component*>& list = hooked_[HookList(hook)];
    iteration_.assign(list.begin(), list.end());
    for (Component* c : iteration_) {
        if (!c->IsAlive() || !c->started_ || !c->gameObject_->activeInHierarchy()) continue;
        fn(*c);
    }
}

}  // namespace sf
