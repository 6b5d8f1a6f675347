/*
 * Each service claims its static Instance in SetUp, and the registrations below expose its
 * references as named fields.
 */
#include "flow/services.hpp"

#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/runtime/singleton.hpp"
#include "ui/ui_manager.hpp"

namespace sf {

void GameFlowService::SetUp() { RegisterFirstOrDestroySelf(Instance, this); }
void UIService::SetUp() { RegisterFirstOrDestroySelf(Instance, this); }

void FxService::SetUp() {
    // A duplicate stops here, before the camera search.
    if (!RegisterFirstOrDestroySelf(Instance, this)) return;
    // Without a CameraRig in the world mainCamera keeps its value; with one, the Camera on the
    // rig's own object replaces it.
    if (CameraRig* rig = CurrentWorld().FindComponent<CameraRig>(true))
        mainCamera = rig->gameObject().GetComponent<Camera>();
}



SF_REGISTER(GameFlowService) {
    t.Field("gameEvents", &sf::GameFlowService::gameEvents)
        .Field("gamePlayManager", &sf::GameFlowService::gamePlayManager)
        .Field("layersMaskHandler", &sf::GameFlowService::layersMaskHandler);
}
SF_REGISTER(UIService) { t.Field("uiManager", &sf::UIService::uiManager); }
SF_REGISTER(FxService) {
    t.Field("vfxManager", &sf::FxService::vfxManager).Field("mainCamera", &sf::FxService::mainCamera);
}

}  // namespace sf
