#include "ui/ui_home_manager.hpp"

#include "platform/core/reflect.hpp"

namespace sf {

void UiHomeManager::TapToPlay() {
    OnTapToPlay.Raise();
    if (homePanel) homePanel->SetActive(false);
}



SF_REGISTER(UiHomeManager) {
    t.Field("homePanel", &sf::UiHomeManager::homePanel);
    t.Operation<&sf::UiHomeManager::TapToPlay>("TapToPlay");
}

}  // namespace sf
