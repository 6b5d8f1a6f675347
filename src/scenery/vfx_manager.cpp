#include "scenery/vfx_manager.hpp"

#include "platform/core/reflect.hpp"

namespace sf {
SF_REGISTER(VfxManager) {}
}  // namespace sf
