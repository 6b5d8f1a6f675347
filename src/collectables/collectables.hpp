#pragma once
// Coins in the level. A Collectable spins every 2 s; once play has begun it watches for the body
// within 3.2 m of where it was placed, then shrinks away and homes in on it, faster the longer
// it follows. Whatever touches its trigger hands its place to the coin flight and switches it
// off. A CollectableDynamic wanders about its start point instead; a Coin only spins.
//
// The coin learns of the body from the physics step itself: a trigger circle of that reach,
// left where the coin was placed (CoinReach), holds what is inside it and the coin looks there
// for a collider on the layer named "Player", so no coin asks the world anything per step.
// A wandering coin's reach covers its whole wander area and that reach beyond it: while the body
// is outside, nothing can touch the coin, so its trigger is held where it is (the coin is still
// drawn wandering) and the physics world moves nothing for it.

#include <array>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/routine.hpp"

namespace sf {

class Collider;

// The reach of one coin: a trigger circle on the coin's layer where the coin was placed, on a
// still body of its own, which stays there while the coin spins, shrinks and flies. It keeps the
// colliders inside it (up to kRoom at once; the player's body is one or two) and tells whether
// one of them is on the player's layer now.
class CoinReach : public Component {
public:
    static constexpr int kRoom = 8;
    int playerLayer = -1;
    bool HoldsThePlayer() const;

    void TriggerEntered(Collider& other) override;
    void TriggerLeft(Collider& other) override;

private:
    std::array<Ref<Collider>, kRoom> _inside{};
    // At least as many as the places above that hold a live collider (a collider that is gone
    // frees its place without a word): none means the reach is empty without a look.
    mutable int _taken = 0;
    bool _warnedFull = false;
};

class Collectable : public Component {
public:
    float speed = 2;

    void Start() override;
    void FixedUpdate() override;
    void TriggerEntered(Collider& other) override;

    bool playerFound() const { return _playerFound; }
    bool gameStarted() const { return _gameStarted; }

protected:
    Routine RotateWithDelay();
    // A reach of this radius where the coin is now, on an object of its own; none (with a
    // warning) when the project names no layer "Player".
    CoinReach* MakeReach(float radius);

private:
    void GameStarts() { _gameStarted = true; }
    Routine FollowPlayer();

    Vector3 _currentPos;
    CoinReach* _reach = nullptr;  // on its own object, made at start
    bool _playerFound = false;
    bool _gameStarted = false;
};

class CollectableDynamic : public Collectable {
public:
    float updatePathTimer = 0;  // seconds of one wander leg
    float maxDistance = 0;      // radius of the wander area around the start point
    float objectSpeed = 0;      // metres per second

    void Start() override;  // replaces the collectable's start: no spin, no homing
    void FixedUpdate() override;  // holds the trigger while the body is out of reach
    void TriggerEntered(Collider& other) override;

private:
    Routine MoveRandomly();
    Vector3 _startPos;
    CoinReach* _wanderReach = nullptr;  // over the wander area, made at start
    Ref<Collider> _trigger;  // the coin's own
};

class Coin : public Component {
public:
    void Start() override;

private:
    Routine RotateWithDelay();
};

}  // namespace sf
