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

// DeveloperOnly: a part of the game's screens for developers only (the test levels' buttons in
// the level selector). Without developer mode its object switches itself off the first time it
// would be shown, before anything of it is drawn or pressed; in developer mode it stays.
class DeveloperOnly : public Component {
public:
    void SetUp() override;
};

}  // namespace sf
