#pragma once
// A placeholder for the player body's own visual effects: no behaviour, and nothing refers to it.
#include "platform/core/component.hpp"

namespace sf {

class CharacterFxManager : public Component {};

}  // namespace sf
