#pragma once
// LayersMaskHandler: resolves the "Default" layer and the "Ground" mask by name at set-up.
#include <cstdint>

#include "platform/core/component.hpp"

namespace sf {

class LayersMaskHandler : public Component {
public:
    int defaultLayer = 0;
    std::uint32_t groundMask = 0;
    void SetUp() override;
};

}  // namespace sf
