#pragma once
// UiLiftManager: the lift bar. A tap on the full bar uses the lift (OnLiftActivated).
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"

namespace sf {

class UiLiftManager : public Component {
public:
    Event<> OnLiftActivated;
};

}  // namespace sf
