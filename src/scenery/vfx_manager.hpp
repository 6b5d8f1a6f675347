#pragma once
// Placeholders for visual-effect managers: the effects registry holds the first one.
#include "platform/core/component.hpp"

namespace sf {

class VfxManager : public Component {};
class CharacterFxManager : public Component {};

}  // namespace sf
