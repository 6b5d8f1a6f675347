#pragma once
// The scene's visual-effects manager: no behaviour yet. The effects registry (FxService) holds
// it as vfxManager, so effects have one place to grow into.
#include "platform/core/component.hpp"

namespace sf {

class VfxManager : public Component {};

}  // namespace sf
