#include "scenery/character_fx_manager.hpp"

#include "platform/core/reflect.hpp"

namespace sf {
SF_REGISTER(CharacterFxManager) {}
}  // namespace sf
