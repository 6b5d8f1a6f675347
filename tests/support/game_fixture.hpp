/*
 * Wires a Runtime to a store and an analytics recorder owned by the same fixture, and adds a scene
 * to its world. A test creates objects, steps time with Frames, then compares the events recorded
 * meanwhile, kept in call order. The service clients are installed through a static call, not on
 * the runtime, so the destructor has to take them out again.
 */
#pragma once
// Test support for game components: a runtime with an in-memory store and recording service
// clients, and helpers to make objects with components in code.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/runtime/service_clients.hpp"
#include "platform/storage/key_value_store.hpp"

namespace sf::test {

struct RecordedProgression {
    ProgressionStatus status;
    std::string p1, p2;
    // Tells an event sent without a second part from one sent with an empty one; both leave p2 as
    // "", and the comparison keeps them unequal.
    bool hasP2;
    bool operator==(const RecordedProgression&) const = default;
};

class RecordingAnalytics : public AnalyticsService {
public:
    std::vector<RecordedProgression> events;
    int initializations = 0;
    bool collection = false;
    void Initialize() override { ++initializations; }
    void AddProgressionEvent(ProgressionStatus s, std::string_view p1) override {
        events.push_back({s, std::string(p1), "", false});
    }
    void AddProgressionEvent(ProgressionStatus s, std::string_view p1, std::string_view p2) override {
        events.push_back({s, std::string(p1), std::string(p2), true});
    }
    void SetCollectionEnabled(bool on) override { collection = on; }
};

struct GameFixture {
    Runtime rt;
    MemoryKeyValueStore store;
    RecordingAnalytics analytics;

    GameFixture() {
        rt.SetStore(&store);
        rt.world().AddScene("test", "", 1);
        ServiceClients::Install(&analytics, nullptr, nullptr);
    }
    // Runs before the members are destroyed, so the installed pointer is cleared while analytics
    // still exists.
    ~GameFixture() { ServiceClients::Install(nullptr, nullptr, nullptr); }

    template <class T>
    T* Add(const std::string& name) {
        return rt.world().CreateObject(name)->AddComponent<T>();
    }
    // An object under `parent`, at `local` in the parent's space.
    GameObject* AddChild(GameObject& parent, const std::string& name, Vector3 local = {}) {
        GameObject* go = rt.world().CreateObject(name);
        go->transform().SetParent(&parent.transform(), false);
        go->transform().SetLocalPosition(local);
        return go;
    }
    // Frames(30) at the default step plays half a second; zero or a negative n runs nothing.
    void Frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) rt.Frame(dt);
    }
};

}  // namespace sf::test
