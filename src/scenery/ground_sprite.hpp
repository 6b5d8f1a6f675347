#pragma once
// GroundSprite: a designer's measuring aid. At start it writes the world width of a ground
// sprite to the console, so a level can be laid out from tiles of known length.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace sf {

class SpriteRenderer;

class GroundSprite : public Component {
public:
    Ref<SpriteRenderer> spriteRenderer;

    void Start() override;

private:
    float _lenght = 0;  // the measured world width
};

}  // namespace sf
