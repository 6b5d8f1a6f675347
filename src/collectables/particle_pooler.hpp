#pragma once
// The effect pools and the components that end a pooled object's visible life.
#include "collectables/object_pooler.hpp"

namespace sf {

// A particle effect ("Poof", "BoostFx", "DashFx"): switches itself off 2 s of game time after
// each spawn. A later spawn does not cancel the earlier switch-off.
class Particle : public Component {
public:
    void OnSpawn();

private:
    void Deactive();
};

// Confetti objects get an element type of their own.
class ConfetiEffect : public Component {};

class ParticlePooler : public ObjectPooler<Particle> {};
class ConfetiPooler : public ObjectPooler<ConfetiEffect> {};

// Switches its object off 0.5 s of game time after every activation.
class DestroySelf : public Component {
public:
    void Enabled() override;

private:
    void Destroy();
};

}  // namespace sf
