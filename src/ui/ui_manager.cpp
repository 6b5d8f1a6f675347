#include "ui/ui_manager.hpp"

#include "flow/services.hpp"
#include "platform/core/reflect.hpp"

namespace sf {

void UiManager::OnStartBtnClicked() {
    if (GameFlowService* flow = GameFlowService::Instance.Get()) flow->gameEvents->StartRound();
}



SF_REGISTER(UiManager) {
    t.Base<sf::BehaviourX>();
    t.Operation<&sf::UiManager::OnStartBtnClicked>("OnStartBtnClicked");
}

}  // namespace sf
