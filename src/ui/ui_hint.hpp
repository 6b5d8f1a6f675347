#pragma once
// UiHint: a short tutorial hint. On the level it is meant for (`onLevel`, the level number the
// player reads, which `levelManager` gives; without one, the saved level number; -1 for every
// level) it shows `hint` at start, or, with `watch` set, the first time that image
// is switched on (a bar's flash: the bar is full). It hides again after `seconds` of game time.
// It shows once per round and never on other levels.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace sf {

class GameObject;
class Image;
class LevelManager;

class UiHint : public Component {
public:
    Ref<GameObject> hint;
    Ref<Image> watch;
    Ref<LevelManager> levelManager;
    int onLevel = -1;
    float seconds = 4;

    void Start() override;
    void Update() override;

    bool showing() const { return _state == State::Showing; }

private:
    void Show();
    enum class State { Waiting, Showing, Done };
    State _state = State::Done;
    float _left = 0;
};

}  // namespace sf
