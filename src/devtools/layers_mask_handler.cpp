#include "devtools/layers_mask_handler.hpp"

#include "platform/core/reflect.hpp"
#include "platform/core/runtime.hpp"

namespace sf {

void LayersMaskHandler::SetUp() {
    defaultLayer = Layers::NameToLayer("Default");
    groundMask = Layers::GetMask({"Ground"});
}



SF_REGISTER(LayersMaskHandler) {}

}  // namespace sf
