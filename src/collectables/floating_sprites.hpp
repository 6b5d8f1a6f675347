#pragma once
// Coin flight and score display. A touched coin's place is shown as a coin sprite in the
// screen-space UI that flies to the score corner in a little over 0.3 s and then adds its point
// to Score; the score label redraws itself on every change.
#include "collectables/object_pooler.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"
#include "player/value_assets.hpp"

namespace sf {

class Text;

class FloatingCoin : public Component {
public:
    float speed = 0;  // fractions of the way a second: arrives after 1/speed seconds
    Ref<Score> score;

    // The flight to `targetPos` (screen pixels), for the caller to start on itself.
    Routine MoveToCorner(Vector3 targetPos);
};

class FloatingCoinPooler : public ObjectPooler<FloatingCoin> {};

// The launcher of coin sprites, in the screen-space UI; the one set up last is Instance.
class FloatingSpriteManager : public Component {
public:
    static inline Ref<FloatingSpriteManager> Instance;
    Ref<Transform> totalCoinLocation;

    void SetUp() override;
    // `position` is a world position in the level.
    void ShowSprite(Vector3 position);
};

class ScoreManager : public Component {
public:
    Ref<Score> score;
    Ref<Text> scoreNum;

    void Start() override;

private:
    void UpdateUI();
};

// Follows the body and tells the directions from it to two corner points.
class CornerManager : public Component {
public:
    Ref<Transform> player;
    Ref<Transform> rightCorner;
    Ref<Transform> leftCorner;

    Vector3 DirectionToRightCorner() const { return Normalize(rightCorner->position() - transform().position()); }
    Vector3 DirectionToLeftCorner() const { return Normalize(leftCorner->position() - transform().position()); }
    void Update() override;
};

}  // namespace sf
