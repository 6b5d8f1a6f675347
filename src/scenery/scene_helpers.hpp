#pragma once
// Small helpers that level content puts on objects. Three take their object out of its parent's
// hierarchy, keeping its place in the world (its children go with it): ParentNull at start,
// ParentNullOnGameStarts and Test when the player is activated (the first tap). A detached object
// no longer follows its former parent. ShaderLog writes the shader of its object's renderer to
// the console.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace sf {

class PlayerManager;
class SpriteRenderer;
class Transform;

// Detaches its object at start.
class ParentNull : public Component {
  public:
    void Start() override;
};

// Follows its parent until the player is activated, then stays where it was at that moment.
class ParentNullOnGameStarts : public Component {
  public:
    Ref<PlayerManager> playerManager;

    void Start() override;
    // Detaches the object; once detached, a later call changes nothing.
    void ParentNull();
};

// The same as ParentNullOnGameStarts, kept under its own name for content that uses it.
class Test : public Component {
  public:
    Ref<PlayerManager> playerManager;

    void Start() override;
    void ParentNull();
};

// Fades its object's sprite as `from` (the body) moves away from it, and switches the object off
// once `from` is `distance` metres away: the glow a start marker leaves at the start point ends
// when the body has left instead of staying behind. Close to `from` it is fully shown.
class FadeAwayFrom : public Component {
  public:
    Ref<Transform> from;
    float distance = 2;  // metres

    void Start() override;
    void LateUpdate() override;

  private:
    Ref<SpriteRenderer> _sprite;
    float _alpha = 1;  // the sprite's own opacity
};

// At start writes "Shader : " and the shader's name of the renderer on the same object (nothing
// after the colon when its material has no shader), whatever any logging switch says.
class ShaderLog : public Component {
  public:
    void Start() override;
};

}  // namespace sf
