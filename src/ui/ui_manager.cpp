/*
 * Switches the play screen's panels as a round starts, is won or is lost, and keeps the counters
 * on them. Start hooks the win and lose events of the shared game-flow service and the score's
 * change event. The result panels count up to collectablesCount, which AddCollectible raises, and
 * not to the score value that UpdateUI prints.
 */
#include "ui/ui_manager.hpp"

#include <charconv>
#include <string>

#include "flow/game_events.hpp"
#include "flow/services.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/core/text.hpp"
#include "platform/scene/tween.hpp"
#include "platform/scene/ui.hpp"

namespace sf {

void UiManager::Start() {
    GameEvents* events = GameFlowService::Instance->gameEvents.Get();
    events->OnPlayerLost.Add(this, &UiManager::ShowLostPanel);
    events->OnPlayerWon.Add(this, &UiManager::ShowWinPanel);
    score->SetValue(0);
    UpdateUI();
    // Subscribed after the reset, so the first drawing comes from the direct call above and not
    // from the event.
    score->OnValueChanges.Add(this, &UiManager::UpdateUI);
}

void UiManager::UpdateUI() { txtCollectible->SetText(FormatGeneral(score->Value())); }

void UiManager::OnStartBtnClicked() {
    GameFlowService::Instance->gameEvents->StartRound();
    hudPanel->SetActive(true);
    startPanel->SetActive(false);
}

void UiManager::ShowWinPanel() {
    winPanel->SetActive(true);
    StartRoutine(CountUp(txtWinCollectible));
}

void UiManager::ShowLostPanel() {
    losePanel->SetActive(true);
    StartRoutine(CountUp(_loseCollectibleTxt));
}

void UiManager::AddCollectible() {
    ++collectablesCount;
    txtCollectible->SetText(std::to_string(collectablesCount) + "x");
    ShakeScale(txtCollectible->transform(), 0.1f, 0.2f);
    ShakeScale(icnCollectible->transform(), 0.1f, 0.2f);
}

void UiManager::AddXp() {
    const std::string& now = txtXp->GetText();
    int xp = 0;
    // The whole label has to parse: "12" becomes 13, while "12x", an empty label or a number too
    // large for int falls back to 0 and shows 1.
    auto [end, error] = std::from_chars(now.data(), now.data() + now.size(), xp);
    if (error != std::errc() || end != now.data() + now.size()) xp = 0;
    txtXp->SetText(std::to_string(xp + 1));
    ShakeScale(txtXp->transform(), 0.1f, 0.2f);
    ShakeScale(icnXp->transform(), 0.1f, 0.2f);
}

void UiManager::RestartGame() { Scenes::Load(1); }

void UiManager::ShakeScale(Transform& t, float scale, float duration) {
    const float s = t.localScale().x + scale;
    // A tween still running on this object is dropped first, so quick pickups do not pile punches
    // on top of each other.
    Tween::Cancel(t.gameObject());
    Tween::PunchScale(t, {s, s, s}, duration);
}

Routine UiManager::CountUp(Ref<Text> label) {
    // The target is fixed here; a coin counted while the routine runs does not move it.
    const int hudCollectibles = collectablesCount;
    int counter = 0;
    // Leaves the label as it was, and keeps the division below from meeting a zero.
    if (hudCollectibles == 0) co_return;
    // The whole count-up takes the same time however many coins there are: 3 seconds over 12 coins
    // is 0.25 seconds a step. Without the casts, integer division would give 0 here.
    const float delay = static_cast<float>(updateWinDialogDelay) / static_cast<float>(hudCollectibles);
    while (counter < hudCollectibles) {
        ++counter;
        label->SetText(std::to_string(counter) + "x");
        // The punch lasts exactly one step and goes to the label's parent; a label without a
        // parent just counts.
        if (Transform* box = label->transform().parent()) ShakeScale(*box, 0.1f, delay);
        co_await WaitSeconds{delay};
    }
}

SF_REGISTER(UiManager) {
    // The panels, icons, texts and score are used above without null checks, so they are
    // registered as Required.
    t.Base<BehaviourX>()
        .Needs<GameFlowService>({"gameEvents"})
        .Required("hudPanel", &UiManager::hudPanel)
        .Required("startPanel", &UiManager::startPanel)
        .Required("winPanel", &UiManager::winPanel)
        .Required("losePanel", &UiManager::losePanel)
        .Required("icnCollectible", &UiManager::icnCollectible)
        .Required("txtCollectible", &UiManager::txtCollectible)
        .Required("icnXp", &UiManager::icnXp)
        .Required("txtXp", &UiManager::txtXp)
        .Required("txtWinCollectible", &UiManager::txtWinCollectible)
        .Required("_loseCollectibleTxt", &UiManager::_loseCollectibleTxt)
        .Field("updateWinDialogDelay", &UiManager::updateWinDialogDelay)
        .Required("score", &UiManager::score);
    t.Operation<&UiManager::OnStartBtnClicked>("OnStartBtnClicked")
        .Operation<&UiManager::ShowWinPanel>("ShowWinPanel")
        .Operation<&UiManager::ShowLostPanel>("ShowLostPanel")
        .Operation<&UiManager::Win>("Win")
        .Operation<&UiManager::AddCollectible>("AddCollectible")
        .Operation<&UiManager::AddXp>("AddXp")
        .Operation<&UiManager::RestartGame>("RestartGame");
}

}  // namespace sf
