#include "ui/ui_lift_manager.hpp"

#include "platform/core/reflect.hpp"

namespace sf {

SF_REGISTER(UiLiftManager) {}

}  // namespace sf
