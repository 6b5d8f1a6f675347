// Particle bursts: how many, how long they live, how they move, that the buffer is fixed, and
// that only emitters with particles to move are moved each frame.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/particle_emitter.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

struct ParticleFixture : GameFixture {
    GameObject* obj = rt.world().CreateObject("puff");
    // An emitter on `on` (the fixture's object by default), which is left switched off.
    ParticleEmitter* Emitter(int burst, float lifetime, bool playOnEnable = false, GameObject* on = nullptr) {
        GameObject* o = on ? on : obj;
        o->SetActive(false);
        auto* e = o->AddComponent<ParticleEmitter>();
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

// Where a step of the life of an emitter leaves it: moved each frame (on the particle system's
// list) or not, and how many particles it has.
TEST(Particles, OnlyAnEmitterWithParticlesIsMovedAndItsParticlesAgeOnlyThen) {
    struct Case {
        const char* what;
        void (*act)(ParticleFixture&, ParticleEmitter&);
        bool moving;
        int alive;
    };
    using F = ParticleFixture;
    using E = ParticleEmitter;
    // Each case starts from an emitter of 5 particles of 0.5 s, on and started, just burst.
    for (Case c : {
             Case{"just burst", [](F&, E&) {}, true, 5},
             Case{"its particles died", [](F& f, E&) { f.Frames(2, 0.3f); }, false, 0},
             Case{"idle, then bursting again",
                  [](F& f, E& e) {
                      f.Frames(2, 0.3f);
                      f.Frames(3, 0.1f);
                      e.Play();
                  },
                  true, 5},
             Case{"bursting again ages the new particles",
                  [](F& f, E& e) {
                      f.Frames(2, 0.3f);
                      e.Play();
                      f.Frames(1, 0.3f);
                      e.Emit(2);
                      f.Frames(1, 0.3f);  // the two took the oldest places; the three left die
                  },
                  true, 2},
             Case{"switched off: its particles stand still",
                  [](F& f, E&) {
                      f.obj->SetActive(false);
                      f.Frames(10, 0.2f);
                  },
                  false, 5},
             Case{"switched on again: they move on from where they stopped",
                  [](F& f, E&) {
                      f.Frames(1, 0.3f);
                      f.obj->SetActive(false);
                      f.Frames(10, 0.2f);
                      f.obj->SetActive(true);  // playOnEnable is off: no new burst
                      f.Frames(1, 0.1f);
                  },
                  true, 5},
             Case{"... and die after the rest of their life",
                  [](F& f, E&) {
                      f.Frames(1, 0.3f);
                      f.obj->SetActive(false);
                      f.Frames(10, 0.2f);
                      f.obj->SetActive(true);
                      f.Frames(1, 0.25f);
                  },
                  false, 0},
             Case{"time stopped: nothing ages",
                  [](F& f, E&) {
                      Time::SetTimeScale(0);
                      f.Frames(5, 0.2f);
                      Time::SetTimeScale(1);
                  },
                  true, 5},
         }) {
        ParticleFixture f;
        ParticleEmitter* e = f.Emitter(5, 0.5f);
        f.obj->SetActive(true);
        f.Frames(1, 0.f);  // starts it
        e->Play();
        c.act(f, *e);
        EXPECT_EQ(e->Moving(), c.moving) << c.what;
        EXPECT_EQ(e->AliveCount(), c.alive) << c.what;
    }
}

TEST(Particles, ABurstBeforeTheEmittersStartMovesFromItsFirstFrame) {
    ParticleFixture f;
    ParticleEmitter* e = f.Emitter(3, 1.f, true);
    e->speed = 2;
    e->speedVariation = 0;
    f.obj->SetActive(true);  // bursts on activation; it starts with the next frame
    EXPECT_FALSE(e->Moving());
    const Vector3 from = e->ParticleAt(0).position;
    f.Frames(1, 0.1f);
    EXPECT_TRUE(e->Moving());
    EXPECT_NEAR((e->ParticleAt(0).position - from).Length(), 0.2f, 1e-4f);
}

TEST(Particles, AnEmitterDestroyedOrLeftByItsRuntimeWhileMovingLeavesNothingBehind) {
    // Destroyed with live particles, beside one that goes on moving.
    ParticleFixture f;
    ParticleEmitter* gone = f.Emitter(4, 1.f);
    GameObject* other = f.rt.world().CreateObject("other");
    ParticleEmitter* stays = f.Emitter(4, 0.5f, false, other);
    f.obj->SetActive(true);
    other->SetActive(true);
    f.Frames(1, 0.f);
    gone->Play();
    stays->Play();
    f.rt.world().Destroy(f.obj);
    f.Frames(1, 0.1f);  // frees the destroyed one
    EXPECT_TRUE(stays->Moving());
    f.Frames(2, 0.25f);
    EXPECT_EQ(stays->AliveCount(), 0);
    EXPECT_FALSE(stays->Moving());
    // A runtime that ends before its emitters: they must not leave it afterwards.
    auto rt = std::make_unique<ParticleFixture>();
    ParticleEmitter* e = rt->Emitter(4, 1.f);
    rt->obj->SetActive(true);
    rt->Frames(1, 0.f);
    e->Play();
    ASSERT_TRUE(e->Moving());
    rt.reset();
}

}  // namespace
}  // namespace sf::test
