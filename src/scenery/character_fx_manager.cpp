/*
 * Registers the type with no fields, so content has nothing to set.
 */
#include "scenery/character_fx_manager.hpp"

#include "platform/content/reflect.hpp"

namespace sf {
SF_REGISTER(CharacterFxManager) {}
}  // namespace sf
