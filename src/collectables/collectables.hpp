#pragma once
// Coins in the level. A Collectable spins every 2 s; once play has begun it watches for the body
// within 3.2 m of where it was placed, then shrinks away and homes in on it, faster the longer
// it follows. Whatever touches its trigger hands its place to the coin flight and switches it
// off. A CollectableDynamic wanders about its start point instead; a Coin only spins.
#include <array>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/routine.hpp"

namespace sf {

class Collider;

class Collectable : public Component {
public:
    std::array<Collider*, 1> hitColliders{};
    std::uint32_t playerLayer = 0;
    float speed = 2;

    void Start() override;
    void FixedUpdate() override;
    void TriggerEntered(Collider& other) override;

    bool playerFound() const { return _playerFound; }
    bool gameStarted() const { return _gameStarted; }

protected:
    Routine RotateWithDelay();

private:
    void GameStarts() { _gameStarted = true; }
    Routine FollowPlayer();

    Vector3 _currentPos;
    bool _playerFound = false;
    bool _gameStarted = false;
};

class CollectableDynamic : public Collectable {
public:
    float updatePathTimer = 0;  // seconds of one wander leg
    float maxDistance = 0;      // radius of the wander area around the start point
    float objectSpeed = 0;      // metres per second

    void Start() override;  // replaces the collectable's start: no spin, no homing

private:
    Routine MoveRandomly();
    Vector3 _startPos;
};

class Coin : public Component {
public:
    void Start() override;

private:
    Routine RotateWithDelay();
};

}  // namespace sf
