#include "flow/end_game.hpp"

#include <algorithm>
#include <cstdint>

#include "collectables/particle_pooler.hpp"
#include "flow/level_records_manager.hpp"
#include "flow/save_data.hpp"
#include "flow/services.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/physics.hpp"
#include "platform/scene/tween.hpp"

namespace sf {

namespace {
std::vector<EndGame*>& Finishes() {
    static std::vector<EndGame*> finishes;
    return finishes;
}
}  // namespace

EndGame::EndGame() { Finishes().push_back(this); }
EndGame::~EndGame() { std::erase(Finishes(), this); }
const std::vector<EndGame*>& EndGame::All() { return Finishes(); }

void EndGame::Start() {
    if (SaveData::Instance) _playing = SaveData::Instance->GetLevel();
}

void EndGame::TriggerEntered(Collider& other) {
    GameObject& entering = other.gameObject();
    if (!entering.CompareTag("Player")) return;
    if (LevelRecordsManager* records = LevelRecordsManager::Instance.Get()) records->FinishReached();
    OnPlayerEntered.Raise();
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
    // Progress only moves forward: a finish that names the level being played or one before it
    // (a slip in the map) stores the next level instead, and says so.
    int next = levelId;
    if (next <= _playing) {
        next = static_cast<int>(std::min<std::int64_t>(std::int64_t{_playing} + 1, INT32_MAX));
        Log::Error("the finish '" + gameObject().name() + "' names level " + std::to_string(levelId) +
                   ", which does not lie ahead of the level played (" + std::to_string(_playing) +
                   "); level " + std::to_string(next) + " is saved instead");
    }
    SaveData::Instance->SaveLevelFinished(next);
    GameFlowService::Instance->gameEvents->EndRound(true);
}

void EndGame::Update() {
    // The finish key is a developer key: a player cannot skip a level with it.
    if (Input::GetKeyDown(Key::K) && Developer::Enabled()) GameEnds();
}

// A finish stores the next level: 1 or more (0 and below would send the player back to the first
// level; every number from 1 opens, those past the last level counting on; a million levels is beyond any game).
SF_REGISTER(EndGame) {
    t.Needs<SaveData>()
        .Needs<GameFlowService>({"gameEvents"})
        .Required("confetiSpawnPos", &EndGame::confetiSpawnPos)
        .Field("levelId", &EndGame::levelId)
        .Range(1, 1e6);
}

}  // namespace sf
