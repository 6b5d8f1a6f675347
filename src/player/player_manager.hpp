#pragma once
// PlayerManager: the root of the player body. It holds the body still until play starts, then
// hands it to physics and announces it (OnPlayerActivated); it rights the body when the head
// touches something while below both feet.
#include "flow/game_play_manager.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "player/foot.hpp"

namespace sf {

class Rigidbody;
class HeadHitsGround;

class PlayerManager : public Component {
public:
    static inline Ref<PlayerManager> Instance;
    Event<> OnPlayerActivated;

    Ref<GamePlayManager> gamePlayManager;
    Ref<Rigidbody> rb;
    Ref<HeadHitsGround> headHitsGround;
    Ref<Transform> rotationPivot;
    Ref<Transform> collectiblesTarget;

    void SetUp() override;
    void Start() override;
    void OnGameUnpaused();
    void RotatePlayer180Degrees();
};

// The head's trigger sensor: raises OnHeadHitsGround when anything enters it while the head is
// lower than both feet.
class HeadHitsGround : public Component {
public:
    Event<> OnHeadHitsGround;
    Ref<RightFoot> rightFoot;
    Ref<LeftFoot> leftFoot;

    void TriggerEntered(Collider& other) override;
};

}  // namespace sf
