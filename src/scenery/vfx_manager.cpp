/*
 * Registers VfxManager with an empty body, so it declares no fields.
 */
#include "scenery/vfx_manager.hpp"

#include "platform/content/reflect.hpp"

namespace sf {
SF_REGISTER(VfxManager) {}
}  // namespace sf
