#pragma once
// A test level of the shipped build played in-process at 1/60 s a frame, opened by its build
// index as `--scene` opens it: keys and pointers go in as the window layer would send them.
#include <string>

#include "platform/core/game_object.hpp"
#include "platform/scene/physics.hpp"
#include "platform/scene/screen.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {

// Build indices of the three test levels (content/build.json).
constexpr int kMechanicTest = 12;
constexpr int kLegBounceTest = 13;
constexpr int kJoystickTest = 14;

class TestLevelRun : public GameFixture {
public:
    static constexpr float kDt = 1.f / 60.f;

    bool Open(int buildIndex, std::string* error) {
        Screen::SetSize(1080, 1920);
        return rt.OpenContent(SF_CONTENT_DIR, error) && rt.LoadScene(buildIndex, error);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt.Frame(kDt);
    }
    void Key(sf::Key k, bool down) { rt.QueueInput({down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, k}); }
    // A pointer at fractions of the screen from the bottom-left corner.
    void Pointer(InputEvent::Type type, float fx, float fy) {
        rt.QueueInput({type, sf::Key::Unknown, 1, fx * Screen::Width(), fy * Screen::Height()});
    }
    GameObject* Find(const char* id) { return rt.world().FindObjectByContentId(id); }
    template <class T>
    T* Get(const char* id) {
        GameObject* o = Find(id);
        return o ? o->GetComponent<T>() : nullptr;
    }
};

}  // namespace sf::test
