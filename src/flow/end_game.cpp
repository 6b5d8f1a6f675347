#include "flow/end_game.hpp"

#include "collectables/particle_pooler.hpp"
#include "flow/save_data.hpp"
#include "flow/services.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/input.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/physics.hpp"
#include "platform/scene/tween.hpp"

namespace sf {

void EndGame::TriggerEntered(Collider& other) {
    GameObject& entering = other.gameObject();
    if (!entering.CompareTag("Player")) return;
    Invoke<&EndGame::SpawnConfetiEffect>(0.4f);
    Invoke<&EndGame::GameEnds>(2.f);
    Tween::Move(entering.transform(), transform().position(), 0.3f);
    Tween::Scale(entering.transform(), {0, 0, 0}, 0.3f);
}

void EndGame::SpawnConfetiEffect() {
    if (ObjectPooler<ConfetiEffect>* pool = ObjectPooler<ConfetiEffect>::Instance.Get())
        pool->SpawnFromPool("Confeti", confetiSpawnPos->position(), confetiSpawnPos->rotation(), nullptr);
}

void EndGame::GameEnds() {
    SaveData::Instance->SaveLevelFinished(levelId);
    GameFlowService::Instance->gameEvents->EndRound(true);
}

void EndGame::Update() {
    // The finish key is a developer key: a player cannot skip a level with it.
    if (Input::GetKeyDown(Key::K) && Developer::Enabled()) GameEnds();
}

SF_REGISTER(EndGame) { t.Field("confetiSpawnPos", &EndGame::confetiSpawnPos).Field("levelId", &EndGame::levelId); }

}  // namespace sf
