#pragma once
// UiBoostManager: the boost bar. A tap on the full bar arms the boost (OnBoostActivated) until
// the next bounce; OnBoostDeactivated disarms it.
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"

namespace sf {

class UiBoostManager : public Component {
public:
    Event<> OnBoostActivated;
    Event<> OnBoostDeactivated;
};

}  // namespace sf
