#pragma once
// The scene's service registries: components without a content reference reach the round
// events, the pause gate, the layer values, the HUD manager, the effects manager and the main
// camera through them. Each is first-one-wins; one from an unloaded scene counts as none.
#include "devtools/layers_mask_handler.hpp"
#include "flow/game_events.hpp"
#include "flow/game_play_manager.hpp"
#include "platform/core/component.hpp"
#include "platform/scene/camera.hpp"
#include "scenery/vfx_manager.hpp"

namespace sf {

class UiManager;

class GameFlowService : public Component {
public:
    static inline Ref<GameFlowService> Instance;
    Ref<GameEvents> gameEvents;
    Ref<GamePlayManager> gamePlayManager;
    Ref<LayersMaskHandler> layersMaskHandler;
    void SetUp() override;
};

class UIService : public Component {
public:
    static inline Ref<UIService> Instance;
    Ref<UiManager> uiManager;
    void SetUp() override;
};

class FxService : public Component {
public:
    static inline Ref<FxService> Instance;
    Ref<VfxManager> vfxManager;
    Ref<Camera> mainCamera;  // found at set-up: the camera the rig drives
    void SetUp() override;
};

}  // namespace sf
