/*
 * Gives the tests a runtime to drive and a written record of what it calls. Recorder hooks append
 * "label.Event" to one journal, the fixture empties it and makes objects, and Count and IndexOf
 * read it back.
 */
#pragma once
// A component that writes what happens to it into a shared journal, for lifecycle tests.
#include <string>
#include <vector>

#include "platform/runtime/runtime.hpp"

namespace sf::test {

inline std::vector<std::string>& Journal() {
    // One list for the whole program, so entries outlast a test until the next fixture clears
    // them.
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Component {
public:
    std::string label = "r";
    void SetUp() override { Journal().push_back(label + ".SetUp"); }
    void Enabled() override { Journal().push_back(label + ".Enabled"); }
    void Start() override { Journal().push_back(label + ".Start"); }
    void FixedUpdate() override { Journal().push_back(label + ".Fixed"); }
    void Update() override { Journal().push_back(label + ".Update"); }
    void LateUpdate() override { Journal().push_back(label + ".Late"); }
    void Disabled() override { Journal().push_back(label + ".Disabled"); }
    void Destroyed() override { Journal().push_back(label + ".Destroyed"); }
};

// A runtime with no content, ticking at a fixed delta.
struct RuntimeFixture {
    Runtime rt;
    RuntimeFixture() {
        Journal().clear();
        rt.world().AddScene("test", "", 0);
    }
    void Frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) rt.Frame(dt);
    }
    template <class T = Recorder>
    T* Make(const std::string& label, GameObject** outObj = nullptr) {
        GameObject* go = rt.world().CreateObject(label);
        T* r = go->AddComponent<T>();
        // Set only after AddComponent returns, so anything written during that call carries the
        // default label "r".
        r->label = label;
        if (outObj) *outObj = go;
        return r;
    }
};

inline int Count(const std::string& entry) {
    int n = 0;
    for (auto& e : Journal()) n += e == entry;
    return n;
}

inline int IndexOf(const std::string& entry) {
    for (std::size_t i = 0; i < Journal().size(); ++i)
        if (Journal()[i] == entry) return static_cast<int>(i);
    // Below every real index, so a missing entry compares as earlier than any other.
    return -1;
}

}  // namespace sf::test
