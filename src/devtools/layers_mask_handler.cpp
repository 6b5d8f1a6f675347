/*
 * Looks up both values by name at set-up; until then the fields hold 0.
 */
#include "devtools/layers_mask_handler.hpp"

#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"

namespace sf {

void LayersMaskHandler::SetUp() {
    defaultLayer = Layers::NameToLayer("Default");
    groundMask = Layers::GetMask({"Ground"});
}



SF_REGISTER(LayersMaskHandler) {}

}  // namespace sf
