#include "flow/level_records_manager.hpp"

#include <cmath>
#include <vector>

#include "collectables/collectables.hpp"
#include "flow/game_events.hpp"
#include "flow/game_play_manager.hpp"
#include "flow/level_manager.hpp"
#include "platform/content/map_classes.hpp"
#include "platform/content/reflect.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/runtime/singleton.hpp"

namespace sf {

void LevelRecordsManager::SetUp() { RegisterFirstOrDestroySelf(Instance, this); }

void LevelRecordsManager::Start() {
    if (gamePlayManager) gamePlayManager->OnGameUnpaused.Add(this, &LevelRecordsManager::TapToPlay);
    if (gameEvents) gameEvents->OnPlayerWon.Add(this, &LevelRecordsManager::KeepRecord);
    if (!levelManager || levelManager->levelsData.empty()) return;
    const int saved = LevelManager::SavedLevel();
    _level = RecordLevelFor(saved);
    if (Transform* root = levelManager->RootFor(saved)) {
        if (const LevelPar* par = root->gameObject().GetComponent<LevelPar>()) _par = par->parTime;
        std::vector<Collectable*> coins;
        root->gameObject().GetComponentsInChildren<Collectable>(coins, true);
        for (Collectable* c : coins) _coins.emplace_back(&c->gameObject());
        _coinsInLevel = static_cast<int>(coins.size());
    }
    if (_level > 0) _record = LevelRecords::Load(_level);
}

int LevelRecordsManager::RecordLevelFor(int savedLevel) const {
    if (!levelManager || levelManager->levelsData.empty()) return savedLevel;
    const Level* level = levelManager->levelsData[levelManager->EntryFor(savedLevel)].Get();
    return level ? level->number : savedLevel;
}

void LevelRecordsManager::TapToPlay() {
    if (_timing || _roundTimeMs) return;
    _timing = true;
    _startStep = Time::FixedStepCount();
}

void LevelRecordsManager::FinishReached() {
    if (!_timing) return;
    _timing = false;
    const double seconds = static_cast<double>(Time::FixedStepCount() - _startStep) * Time::FixedDeltaTime();
    const double ms = std::round(seconds * 1000.0);
    if (!(ms >= 0 && ms <= LevelRecords::kMaxTimeMs)) {
        Log::Warning("the round took " + std::to_string(seconds) + " s, more than a record keeps; it is not timed");
        return;
    }
    // A round that ends in the step of the tap took no time, but a record's time is at least 1 ms.
    _roundTimeMs = std::max<std::int32_t>(static_cast<std::int32_t>(ms), 1);
}

void LevelRecordsManager::KeepRecord() {
    // A win with no time (the developer's finish key, a level won before its first tap) keeps
    // nothing: there is no run to compare.
    if (!_roundTimeMs || _level <= 0) return;
    int taken = 0;
    for (const Ref<GameObject>& coin : _coins)
        if (!coin || !coin->activeSelf()) ++taken;
    _roundCoins = taken;
    _roundStars = LevelRecords::StarsFor(*_roundTimeMs, _par, taken, _coinsInLevel);
    const LevelRecord win{*_roundTimeMs, taken, _roundStars};
    _record = LevelRecords::Merge(_record, win, &_newBest);
    LevelRecords::Store(_level, *_record);
    OnRecordKept.Raise();
}

// A par from a hundredth of a second to an hour: longer than any level is meant to take.
SF_REGISTER(LevelPar) { t.Field("parTime", &LevelPar::parTime).Range(0.01, 3600); }

SF_REGISTER(LevelRecordsManager) {
    t.Field("gameEvents", &LevelRecordsManager::gameEvents)
        .Field("gamePlayManager", &LevelRecordsManager::gamePlayManager)
        .Field("levelManager", &LevelRecordsManager::levelManager);
}

namespace {
const bool kParProperty = tiled_map::RegisterMapNumberProperty({"parTime", "LevelPar", "parTime"});
}  // namespace

}  // namespace sf
