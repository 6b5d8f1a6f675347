/*
 * Ends the visible life of effect objects with a delayed call that makes them inactive instead of
 * destroying them, since a pool keeps plain pointers to its copies and hands them out again.
 */
#include "collectables/particle_pooler.hpp"

namespace sf {

void Particle::OnSpawn() { Invoke<&Particle::Deactive>(2.f); }
void Particle::Deactive() { gameObject().SetActive(false); }

void DestroySelf::Enabled() { Invoke<&DestroySelf::Destroy>(0.5f); }
void DestroySelf::Destroy() { gameObject().SetActive(false); }

SF_REGISTER(Particle) {}
SF_REGISTER(ConfetiEffect) {}
SF_REGISTER(ParticlePooler) { t.Field("pools", &ParticlePooler::pools); }
SF_REGISTER(ConfetiPooler) { t.Field("pools", &ConfetiPooler::pools); }
SF_REGISTER(DestroySelf) {}

}  // namespace sf
