// Particle bursts: how many, how long they live, how they move, and that the buffer is fixed.
#include <gtest/gtest.h>

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/particle_emitter.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

struct ParticleFixture : GameFixture {
    GameObject* obj = rt.world().CreateObject("puff");
    ParticleEmitter* Emitter(int burst, float lifetime, bool playOnEnable = false) {
        obj->SetActive(false);
        auto* e = obj->AddComponent<ParticleEmitter>();
        e->burstCount = burst;
        e->lifetime = lifetime;
        e->lifetimeVariation = 0;
        e->playOnEnable = playOnEnable;
        return e;
    }
};

TEST(Particles, ABurstOnActivationLivesForItsLifetimeOfGameTime) {
    ParticleFixture f;
    ParticleEmitter* e = f.Emitter(10, 0.5f, true);
    f.obj->SetActive(true);  // taken from a pool: the burst comes with activation
    EXPECT_EQ(e->AliveCount(), 10);
    f.Frames(1, 0.25f);
    EXPECT_EQ(e->AliveCount(), 10);
    Time::SetTimeScale(0);
    f.Frames(10, 0.25f);
    EXPECT_EQ(e->AliveCount(), 10);
    Time::SetTimeScale(1);
    f.Frames(1, 0.3f);
    EXPECT_EQ(e->AliveCount(), 0);
}

TEST(Particles, ABufferThatIsFullReusesTheOldestParticles) {
    ParticleFixture f;
    ParticleEmitter* e = f.Emitter(4, 1.f);
    e->maxParticles = 6;
    f.obj->SetActive(true);
    EXPECT_EQ(e->AliveCount(), 0);  // playOnEnable off
    e->Play();
    f.Frames(1, 0.1f);
    e->Play();
    e->Emit(20);
    EXPECT_EQ(e->AliveCount(), 6);
}

TEST(Particles, TheyLeaveWithinTheSpreadAtTheirSpeedAndFall) {
    ParticleFixture f;
    ParticleEmitter* e = f.Emitter(50, 2.f);
    e->direction = 90;
    e->spread = 60;  // 60 to 120 degrees: upward
    e->speed = 4;
    e->speedVariation = 0;
    e->gravity = 10;
    f.obj->transform().SetPosition({3, 1, 0});
    f.obj->SetActive(true);
    e->Play();
    for (int i = 0; i < e->AliveCount(); ++i) {
        const auto& p = e->ParticleAt(i);
        EXPECT_EQ(p.position, (Vector3{3, 1, 0}));
        EXPECT_NEAR(p.velocity.Length(), 4.f, 1e-4f);
        EXPECT_GE(p.velocity.y, 4.f * 0.5f - 1e-4f);  // sin 30 degrees
    }
    f.Frames(1, 0.1f);
    const float vy = e->ParticleAt(0).velocity.y;
    f.Frames(1, 0.1f);
    EXPECT_NEAR(e->ParticleAt(0).velocity.y, vy - 1.f, 1e-4f);
}

TEST(Particles, ColoursComeFromTheListTintedOverLife) {
    ParticleFixture f;
    ParticleEmitter* e = f.Emitter(40, 1.f);
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    e->colors = {red, blue};
    f.obj->SetActive(true);
    e->Play();
    int reds = 0, blues = 0;
    for (int i = 0; i < e->AliveCount(); ++i) {
        const Color c = e->ParticleAt(i).tint;
        reds += c == red ? 1 : 0;
        blues += c == blue ? 1 : 0;
    }
    EXPECT_EQ(reds + blues, 40);
    EXPECT_GT(reds, 0);
    EXPECT_GT(blues, 0);
}

}  // namespace
}  // namespace sf::test
