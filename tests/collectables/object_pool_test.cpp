// The tagged effect pools: rotation, take-over, placing and the components that end an effect.
#include <gtest/gtest.h>

#include "collectables/particle_pooler.hpp"
#include "platform/core/time.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

// Both helpers build their objects switched off and set them up before anything goes live. Pool
// then activates its object, and by the time that call returns the dictionary is filled: tests
// read PoolDictionary and spawn without running a frame first.
class ObjectPoolTest : public ::testing::Test, public GameFixture {
protected:
    GameObject* Template(const std::string& name, bool destroySelf = false) {
        GameObject* t = rt.world().CreateObject(name);
        // The template stays inactive so that only the pool's copies ever show. For DestroySelf
        // this matters doubly, because its time runs from activation.
        t->SetActive(false);
        t->AddComponent<Particle>();
        if (destroySelf) t->AddComponent<DestroySelf>();
        return t;
    }
    ParticlePooler* Pool(std::vector<ParticlePooler::Pool> pools) {
        GameObject* o = rt.world().CreateObject("pool");
        o->SetActive(false);
        auto* p = o->AddComponent<ParticlePooler>();
        p->pools = std::move(pools);
        o->SetActive(true);
        return p;
    }
};

// With three copies, spawns one to three give different objects and spawn four comes back to the
// first. A caller that keeps a pointer can therefore find its effect moved elsewhere by a later
// spawn.
TEST_F(ObjectPoolTest, EachTagHandsOutItsCopiesInRotationAndTakesOverTheOldest) {
    ParticlePooler* pool = Pool({{"Poof", 3, Template("poof")->GetComponent<Particle>()}});
    Particle* first = pool->SpawnFromPool("Poof", {1, 0}, {}, nullptr);
    Particle* second = pool->SpawnFromPool("Poof", {2, 0}, {}, nullptr);
    Particle* third = pool->SpawnFromPool("Poof", {3, 0}, {}, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    // The fourth takes the first over, still showing, and moves it.
    EXPECT_EQ(pool->SpawnFromPool("Poof", {4, 0}, {}, nullptr), first);
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(first->transform().position().x, 4);
}

TEST_F(ObjectPoolTest, UnknownTagsAndEmptyPoolsGiveNoneAndChangeNothing) {
    // Sizes of 0 and -3 both leave a tag with nothing to hand out, which ends in null just like a
    // tag that was never listed.
    ParticlePooler* pool =
        Pool({{"Poof", 2, Template("poof")->GetComponent<Particle>()}, {"Dash", 0, Template("dash")->GetComponent<Particle>()},
              {"Never", -3, Template("never")->GetComponent<Particle>()}});
    Particle* front = pool->PoolDictionary["Poof"].front();
    EXPECT_EQ(pool->SpawnFromPool("Confeti", {}, {}, nullptr), nullptr);
    EXPECT_EQ(pool->SpawnFromPool("Dash", {}, {}, nullptr), nullptr);
    EXPECT_EQ(pool->SpawnFromPool("Never", {}, {}, nullptr), nullptr);
    // A failed spawn must not rotate another tag's queue or activate its copies, so Poof's front
    // is the same object and still off.
    EXPECT_EQ(pool->PoolDictionary["Poof"].front(), front);
    EXPECT_FALSE(front->gameObject().activeSelf());
}

TEST_F(ObjectPoolTest, ASpawnWithAParentKeepsTheGivenPoseAndThenFollowsTheParent) {
    ParticlePooler* pool = Pool({{"Poof", 1, Template("poof")->GetComponent<Particle>()}});
    GameObject* spawn = rt.world().CreateObject("spawn");
    spawn->transform().SetPosition({5, 5});
    // The pose is in world space: a local (1, 2) under a parent at (5, 5) would land at x = 6. The
    // quarter turn about z takes up from (0, 1) to (-1, 0).
    Particle* p = pool->SpawnFromPool("Poof", {1, 2}, Quaternion::AngleAxis(90, {0, 0, 1}), &spawn->transform());
    EXPECT_NEAR(p->transform().position().x, 1, 1e-5);
    EXPECT_NEAR(p->transform().position().y, 2, 1e-5);
    EXPECT_NEAR(p->transform().up().x, -1, 1e-5);
    spawn->transform().SetPosition({6, 5});
    // The parent moved by 1 in x, so the child goes from 1 to 2.
    EXPECT_NEAR(p->transform().position().x, 2, 1e-5);
}

TEST_F(ObjectPoolTest, ParticlesGoAfterTwoSecondsOfGameTimeAndRespawnsDoNotCancel) {
    ParticlePooler* pool = Pool({{"Poof", 1, Template("poof")->GetComponent<Particle>()}});
    Particle* p = pool->SpawnFromPool("Poof", {}, {}, nullptr);
    p->OnSpawn();
    Frames(90);  // 1.5 s
    pool->SpawnFromPool("Poof", {}, {}, nullptr)->OnSpawn();
    // This makes 119 frames at 60 a second, just short of 2 s. Two more pass it, while a count
    // restarted by the second spawn would last until frame 210.
    Frames(29);
    EXPECT_TRUE(p->gameObject().activeSelf());
    Frames(2);  // 2 s after the first spawn
    EXPECT_FALSE(p->gameObject().activeSelf());

    // The clock stopped: still showing however long it lasts.
    pool->SpawnFromPool("Poof", {}, {}, nullptr)->OnSpawn();
    Time::SetTimeScale(0);
    Frames(600);
    EXPECT_TRUE(p->gameObject().activeSelf());
    Time::SetTimeScale(1);
    Frames(121);
    EXPECT_FALSE(p->gameObject().activeSelf());
}

TEST_F(ObjectPoolTest, DestroySelfSwitchesOffHalfASecondAfterActivationAndRespawningActiveKeepsThatTime) {
    ParticlePooler* pool = Pool({{"Dash", 1, Template("dash", true)->GetComponent<Particle>()}});
    Particle* p = pool->SpawnFromPool("Dash", {}, {}, nullptr);
    Frames(15);
    pool->SpawnFromPool("Dash", {}, {}, nullptr);  // still active: no new activation
    // Now 31 frames, about 0.52 s, have passed since activation but only 16, about 0.27 s, since
    // the second spawn. Being off here proves that the first time was kept.
    Frames(16);
    EXPECT_FALSE(p->gameObject().activeSelf());
}

TEST_F(ObjectPoolTest, TheInstanceIsThePoolSetUpLast) {
    ParticlePooler* a = Pool({{"Poof", 1, Template("a")->GetComponent<Particle>()}});
    ParticlePooler* b = Pool({{"BoostFx", 1, Template("b")->GetComponent<Particle>()}});
    EXPECT_EQ(ObjectPooler<Particle>::Instance.Get(), b);
    EXPECT_TRUE(a->IsAlive());
    // Instance now leads to b, which knows only BoostFx, so Poof gives null through it although a
    // still serves that tag when called directly.
    EXPECT_EQ(ObjectPooler<Particle>::Instance->SpawnFromPool("Poof", {}, {}, nullptr), nullptr);
    EXPECT_NE(a->SpawnFromPool("Poof", {}, {}, nullptr), nullptr);
}

}  // namespace
}  // namespace sf::test
