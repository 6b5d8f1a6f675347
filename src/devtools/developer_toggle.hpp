#pragma once
// DeveloperToggle: keeps a developer tool (the FPS and time-scale overlay) out of normal play.
// Without developer mode (the game's --dev flag) its target is switched off at start and stays
// off; in developer mode the key (F3 unless content says otherwise) switches it on and off.
#include "platform/core/component.hpp"
#include "platform/core/input.hpp"
#include "platform/core/object.hpp"

namespace sf {

class GameObject;

class DeveloperToggle : public Component {
public:
    Ref<GameObject> target;
    Key key = Key::F3;

    void Start() override;
    void Update() override;
};

}  // namespace sf
