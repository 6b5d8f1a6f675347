#pragma once
// GADataEventManager: turns round starts and ends into analytics progression events. The first
// one set up wins and survives scene loads; later copies destroy their own object.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace sf {

class GADataEventManager : public Component {
  public:
    static inline Ref<GADataEventManager> instance;

    // Start, "Started Level: " + level.
    void GAStartEvent(const std::string& _levelIndex);
    // Complete, "Completed Level: " + level, then "Won" or "Lost".
    void GACompleteEvent(const std::string& _levelIndex, bool winRound);

    void SetUp() override;
};

}  // namespace sf
