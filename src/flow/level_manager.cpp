#include "flow/level_manager.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "flow/end_game.hpp"
#include "flow/pref_keys.hpp"
#include "flow/save_data.hpp"
#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"
#include "platform/core/time.hpp"
#include "platform/runtime/prefs.hpp"
#include "platform/scene/camera.hpp"
#include "player/player_manager.hpp"

namespace sf {

int LevelManager::SavedLevel() { return SaveData::Instance ? SaveData::Instance->GetLevel() : 1; }

Transform* LevelManager::RootFor(int savedLevel) const {
    return levelList.empty() ? nullptr : levelList[EntryFor(savedLevel)].Get();
}

std::size_t LevelManager::EntryAmong(int savedLevel, std::size_t count) {
    if (count == 0 || savedLevel < 0) return 0;
    const auto saved = static_cast<std::size_t>(savedLevel);
    if (saved < count) return saved;
    // Round again over entries 1 .. count - 1; a list of one entry shows it for every number.
    const std::size_t first = count > 1 ? 1 : 0;
    return first + (saved - first) % (count - first);
}

bool LevelManager::PastTheEnd(int savedLevel) const {
    return !levelList.empty() && savedLevel >= 0 && static_cast<std::size_t>(savedLevel) >= levelList.size();
}

void LevelManager::Start() {
    for (const Ref<Transform>& root : levelList) root->gameObject().SetActive(false);
    if (levelList.empty()) return;
    const int saved = SavedLevel();
    const std::size_t entry = EntryFor(saved);
    Transform& root = *levelList[entry];
    root.gameObject().SetActive(true);
    if (PastTheEnd(saved)) {
        // Past the end every win stores the next number, so progress only moves forward (the
        // finish of the level that comes round would store its own, lower, levelId). 64 bits:
        // the highest saved number stays where it is rather than wrapping to a negative one.
        _pastTheEnd = saved;
        const int next = static_cast<int>(std::min<std::int64_t>(std::int64_t{saved} + 1, INT32_MAX));
        std::vector<EndGame*> finishes;
        root.gameObject().GetComponentsInChildren<EndGame>(finishes, true);
        for (EndGame* finish : finishes) finish->levelId = next;
    }
    if (entry >= levelsData.size()) return;
    _currentLevel = levelsData[entry];
    if (entry < levelMinPos.size()) _currentLevel->SetMinPos(levelMinPos[entry]->position());
    if (entry < levelMaxPos.size()) _currentLevel->SetMaxPos(levelMaxPos[entry]->position());
}

int LevelManager::ShownNumber() const {
    if (!_currentLevel) return 0;
    return _pastTheEnd > 0 ? _pastTheEnd : _currentLevel->number;
}

int CameraTarget::BackgroundFor(int savedLevel) {
    if (savedLevel < 0 || savedLevel > 9) return -1;
    return savedLevel % 3;
}

void CameraTarget::Start() {
    for (const Ref<GameObject>& set : backGrounds) set->SetActive(false);
    const int shown = BackgroundFor(LevelManager::SavedLevel());
    if (shown >= 0 && static_cast<std::size_t>(shown) < backGrounds.size()) backGrounds[shown]->SetActive(true);
}

void CameraTarget::FixedUpdate() { Follow(); }

void CameraTarget::Update() {
    if (Time::Held()) Follow();
}

void CameraTarget::Follow() {
    const Vector3 p = player->position();
    if (mechanicScene) {
        transform().SetPosition(p);
        return;
    }
    const Level* level = levelManager->CurrentLevel();
    if (!level) return;
    // Lower bound first, then upper, in that order even when they cross.
    auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
    const Vector3 lo = level->minPos(), hi = level->maxPos();
    const float rise = Time::Held() ? startViewRise : 0.f;
    transform().SetPosition({clamp(p.x, lo.x, hi.x), clamp(p.y + rise, lo.y, hi.y), p.z + 10});
}

void CameraManager::SetUp() {
    cam2->SetPriority(1);
    cam1->SetPriority(0);
    playerManager->OnPlayerActivated.Add(this, &CameraManager::SwitchToSoftCamera);
}

void CameraManager::SwitchToSoftCamera() {
    cam2->SetPriority(0);
    cam1->SetPriority(1);
}

void PlayerSpawner::Update() {
    if (_spawn || !player) return;
    player->SetPosition(transform().position());
    // Point the body's forward along the spawner's by the shortest turn. In the plane of play
    // both face +z, so the body keeps the tilt it was given.
    const Vector3 from = player->forward(), to = transform().forward();
    const Vector3 axis = Cross(from, to);
    const float d = Clamp(Dot(from, to), -1.f, 1.f);
    if (axis.Length() > 1e-6f) {
        player->SetRotation(Quaternion::AngleAxis(Acos(d) * kRadToDeg, axis) * player->rotation());
    } else if (d < 0) {
        player->SetRotation(Quaternion::AngleAxis(180, player->up()) * player->rotation());
    }
    _spawn = true;
}

SF_REGISTER(LevelManager) {
    // A level scene builds only the level it shows (each level is shown by a scene load of its
    // own); the others are their roots alone. The saved number is read as SaveData reads it.
    t.Required("levelList", &LevelManager::levelList)
        .BuildsOnlyChosen([](std::size_t count) { return LevelManager::EntryAmong(Prefs::GetInt(PrefKeys::LEVEL, 1), count); })
        .Required("levelsData", &LevelManager::levelsData)
        .Required("levelMinPos", &LevelManager::levelMinPos)
        .Required("levelMaxPos", &LevelManager::levelMaxPos)
        .ExecutionOrder(-100);  // before everyone who reads CurrentLevel at start
}
SF_REGISTER(CameraTarget) {
    t.Required("player", &CameraTarget::player)
        .Field("levelManager", &CameraTarget::levelManager)
        .Field("mechanicScene", &CameraTarget::mechanicScene)
        .Check([](const CameraTarget& c) -> std::string {
            if (c.mechanicScene || c.levelManager) return {};
            return "CameraTarget needs a LevelManager in its field 'levelManager' to keep to the level's area, "
                   "and it names nothing (a scene without levels sets mechanicScene)";
        })
        .Required("backGrounds", &CameraTarget::backGrounds)
        .Field("startViewRise", &CameraTarget::startViewRise);
}
SF_REGISTER(CameraManager) {
    t.Required("cam1", &CameraManager::cam1).Required("cam2", &CameraManager::cam2).Required("playerManager", &CameraManager::playerManager);
}
SF_REGISTER(PlayerSpawner) { t.Field("player", &PlayerSpawner::player); }

}  // namespace sf
