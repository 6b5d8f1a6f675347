#include "ui/ui_boost_manager.hpp"

#include "platform/core/reflect.hpp"

namespace sf {

SF_REGISTER(UiBoostManager) {}

}  // namespace sf
