#include "flow/ghost_manager.hpp"

#include <string>

#include "flow/end_game.hpp"
#include "flow/game_events.hpp"
#include "flow/save_data.hpp"
#include "flow/services.hpp"
#include "platform/content/reflect.hpp"
#include "platform/content/scripted_input.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/core/world.hpp"
#include "platform/runtime/singleton.hpp"
#include "platform/scene/sprite_renderer.hpp"
#include "player/player_manager.hpp"

namespace sf {

void GhostManager::SetUp() {
    RegisterLast(Instance, this);
    // Room for the longest run and its stored form now, so that recording and storing a round
    // allocate nothing while it plays.
    _ghost.Reserve();
    _run.Reserve();
    _bytes.reserve(64 + 2 * GhostRecord::kMaxNameBytes + std::size_t{GhostRecord::kMaxFrames} * GhostRecord::kFrameBytes);
    BuildBody();
}

// The ghost's body: a copy of each drawn part, placed on it as the part sits on the player's
// body, tinted see-through. It has no collider and no rigid body: nothing can touch it.
void GhostManager::BuildBody() {
    if (!playerManager) return;
    Transform& root = playerManager->transform();
    GameObject* body = gameObject().world().CreateObject("GhostBody");
    body->transform().SetParent(&transform(), false);
    for (const Ref<SpriteRenderer>& part : parts) {
        if (!part) continue;
        Transform& from = part->transform();
        if (&from != &root && from.parent() != &root) {
            Log::Error("ghost '" + gameObject().name() + "': the part '" + part->gameObject().name() +
                       "' does not sit on the player's body; it is left out of the ghost");
            continue;
        }
        GameObject* copy = gameObject().world().CreateObject("Ghost" + part->gameObject().name());
        copy->transform().SetParent(&body->transform(), false);
        if (&from != &root) {
            copy->transform().SetLocalPosition(from.localPosition());
            copy->transform().SetLocalRotation(from.localRotation());
            copy->transform().SetLocalScale(from.localScale());
        }
        auto* sprite = copy->AddComponent<SpriteRenderer>();
        sprite->pixelsPerUnit = part->pixelsPerUnit;
        sprite->flipX = part->flipX;
        sprite->orderInLayer = part->orderInLayer;
        sprite->color = part->color;
        sprite->color.a *= opacity;
        sprite->SetSprite(part->sprite);
    }
    _body = body;
    body->SetActive(false);
}

void GhostManager::Start() {
    if (SaveData::Instance) {
        _level = SaveData::Instance->GetLevel();
        _shown = SaveData::Instance->GhostsShown();
    }
    LoadGhost();
    if (playerManager) playerManager->OnPlayerActivated.Add(this, &GhostManager::PlayStarted);
    // Every finish of this world, the switched-off levels' too.
    for (EndGame* finish : EndGame::All())
        if (finish->IsAlive() && finish->gameObject().IsAlive() && &finish->gameObject().world() == &gameObject().world())
            finish->OnPlayerEntered.Add(this, &GhostManager::FinishReached);
    if (GameFlowService* flow = GameFlowService::Instance.Get(); flow && flow->gameEvents) {
        flow->gameEvents->OnPlayerWon.Add(this, &GhostManager::RoundWon);
        flow->gameEvents->OnPlayerLost.Add(this, [this] { _recording = false; });
    }
    if (_ghost.Frames() > 0) ShowFrame(0);
    SetShown(_shown);
}

void GhostManager::LoadGhost() {
    _ghost.Clear();
    if (!SaveData::Instance || !SaveData::Instance->GetGhost(_level, _bytes)) return;
    std::string why;
    if (!_ghost.Decode(_bytes, _level, &why)) {
        Log::Warning("the saved ghost of level index " + std::to_string(_level) + " was refused (" + why +
                     "); it is dropped and the level plays without it");
        SaveData::Instance->DropGhost(_level);
    }
}

void GhostManager::SetShown(bool shown) {
    _shown = shown;
    if (_body) _body->SetActive(shown && _ghost.Frames() > 0);
}

Transform* GhostManager::GhostBody() const {
    return _body && _body->activeInHierarchy() ? &_body->transform() : nullptr;
}

void GhostManager::PlayStarted() {
    if (_playing) return;
    _playing = true;
    _recording = true;
    _run.Clear();
    _run.level = _level;
    StartRoutine(Record());
}

void GhostManager::FinishReached() {
    if (!_recording || _reachedFinish) return;
    _reachedFinish = true;
    _run.finishFrame = _run.Frames();  // the pose recorded at the end of this frame
}

// The pose of every frame of play, as drawn: sampled once the frame has been drawn, after the
// tweens that draw the body into the finish have moved it. Frames in which the clock stands still
// (the pause panel) are not frames of play.
Routine GhostManager::Record() {
    while (_recording) {
        co_await WaitEndOfFrame{};
        if (!_recording || Time::DeltaTime() <= 0) continue;
        if (!_run.Add(BodyPose())) {
            _recording = false;
            const bool full = _run.Frames() >= GhostRecord::kMaxFrames;
            _run.Clear();
            Log::Plain(full ? "this round runs longer than a ghost keeps; it will leave no ghost"
                            : "the body's pose is not a number within reach; this round will leave no ghost");
        }
    }
}

GhostPose GhostManager::BodyPose() const {
    const Transform& body = playerManager->transform();
    const Vector3 p = body.position();
    return {p.x, p.y, body.rotation().PlanarAngle(), body.lossyScale().x};
}

void GhostManager::RoundWon() {
    const bool recorded = _recording && _reachedFinish && _run.Frames() > 0;
    _recording = false;
    if (!recorded || !SaveData::Instance) return;
    if (_ghost.Frames() > 0 && _run.finishFrame >= _ghost.finishFrame) return;
    _run.processor = ThisProcessor();
    _run.build = GhostRecord::RecordingBuild;
    _run.Encode(_bytes);
    SaveData::Instance->SaveGhost(_level, _bytes);
}

void GhostManager::LateUpdate() {
    if (_ghost.Frames() == 0) return;
    if (_playing && Time::DeltaTime() > 0) ++_played;
    // The frame of play drawn now: the recording's first frame until the first frame of play
    // is over, its last once it has run out (the body shrunk into the finish).
    ShowFrame(_played == 0 ? 0 : _played - 1);
}

void GhostManager::ShowFrame(std::uint32_t frame) {
    if (!_body || !playerManager) return;
    if (frame >= _ghost.Frames()) frame = _ghost.Frames() - 1;
    const GhostPose pose = _ghost.Pose(frame);
    const float z = playerManager->transform().position().z + depthBehind;
    Transform& body = _body->transform();
    body.SetPositionAndRotation({pose.x, pose.y, z}, Quaternion::AngleAxis(pose.angle, {0, 0, 1}));
    body.SetLocalScale({pose.scale, pose.scale, pose.scale});
}

// `parts` are the body's own sprite and those of its direct children that are drawn as part of
// it (legs, feet, head; not the start marker).
SF_REGISTER(GhostManager) {
    t.Field("playerManager", &GhostManager::playerManager)
        .Field("parts", &GhostManager::parts)
        .Field("opacity", &GhostManager::opacity)
        .Range(0, 1)
        .Field("depthBehind", &GhostManager::depthBehind)
        .Range(0, 10);
}

}  // namespace sf
