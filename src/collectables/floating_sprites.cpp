/*
 * Flies a coin sprite across the screen to the coin total, then adds one to the score. ShowSprite
 * takes the sprite from a pool and starts its flight as a routine of the manager, not of the
 * sprite. The score value links the parts: the flight raises it, and ScoreManager listens to it
 * and rewrites the text.
 */
#include "collectables/floating_sprites.hpp"

#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/singleton.hpp"
#include "platform/core/text.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/ui.hpp"

namespace sf {

Routine FloatingCoin::MoveToCorner(Vector3 targetPos) {
    Ref<FloatingCoin> self = this;
    const Vector3 startPos = transform().position();
    const Vector3 endPos = targetPos;
    float delta = 0;
    for (;;) {
        delta += Time::DeltaTime();
        const float t = Clamp01(delta * speed);
        // The sprite may have been taken over by a later spawn; this flight still ends and counts.
        if (self) self->transform().SetPosition(startPos + (endPos - startPos) * t);
        co_await WaitEndOfFrame{};
        // The flight ends by time, not by arrival, and speed only sets how soon the sprite gets
        // there. At speed 4 it arrives after 0.25 s and rests until 0.3 s has passed; at speed 2
        // it has come about 0.6 of the way.
        if (delta > 0.3f) {
            score->SetValue(score->Value() + 1);
            if (self) self->gameObject().SetActive(false);
            co_return;
        }
    }
}

void FloatingSpriteManager::SetUp() { RegisterLast(Instance, this); }

void FloatingSpriteManager::ShowSprite(Vector3 position) {
    ObjectPooler<FloatingCoin>* pool = ObjectPooler<FloatingCoin>::Instance.Get();
    if (!pool) return;
    FloatingCoin* coin = pool->SpawnFromPool("CoinSprite", {0, 0, 0}, Quaternion::Identity(), nullptr);
    if (!coin) return;
    // MoveToCorner reads its start from the transform, so the sprite must be placed before the
    // routine begins.
    if (Camera* cam = Camera::Main()) coin->transform().SetPosition(cam->WorldToScreenPoint(position));
    coin->transform().SetParent(&transform(), true);
    const Vector3 end = totalCoinLocation->position();
    StartRoutine(coin->MoveToCorner(end));
}

void ScoreManager::Start() {
    // Reset before subscribing, so this change does not reach UpdateUI through the subscription
    // below.
    score->SetValue(0);
    score->OnValueChanges.Add(this, &ScoreManager::UpdateUI);
}

void ScoreManager::UpdateUI() { scoreNum->SetText(FormatGeneral(score->Value())); }

void CornerManager::Update() { transform().SetPosition(player->position()); }

SF_REGISTER(FloatingCoin) { t.Field("speed", &FloatingCoin::speed).Required("score", &FloatingCoin::score); }
SF_REGISTER(FloatingCoinPooler) { t.Field("pools", &FloatingCoinPooler::pools); }
SF_REGISTER(FloatingSpriteManager) { t.Required("totalCoinLocation", &FloatingSpriteManager::totalCoinLocation); }
SF_REGISTER(ScoreManager) { t.Required("score", &ScoreManager::score).Required("scoreNum", &ScoreManager::scoreNum); }
SF_REGISTER(CornerManager) {
    t.Required("player", &CornerManager::player)
        .Field("rightCorner", &CornerManager::rightCorner)
        .Field("leftCorner", &CornerManager::leftCorner);
}

}  // namespace sf
