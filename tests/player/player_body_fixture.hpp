/*
 * Builds a wired player for the bounce and meter tests, so that they can raise button, foot and
 * bar events and read the resulting velocity, charge and effects. BuildBody does all the wiring
 * and must run first, because the pointers are null until then; the tests then run a frame before
 * checking anything. The managers point at one another and at the value objects held in the
 * fixture, so objects are created first and linked as soon as both ends exist.
 */
#pragma once
// A player body made in code: root with a rigid body (gravity off, so velocities read clean),
// two feet with particle spawn points, a pivot, hold buttons, keys, the boost bar and a
// particle pool with "Poof" and "BoostFx".
#include <string>

#include "collectables/particle_pooler.hpp"
#include "platform/core/game_object.hpp"
#include "platform/scene/physics.hpp"
#include "player/foot.hpp"
#include "player/player_boost_manager.hpp"
#include "player/player_bounce_manager.hpp"
#include "player/player_lift_manager.hpp"
#include "player/player_manager.hpp"
#include "ui/ui_lift_manager.hpp"
#include "player/rotation_input.hpp"
#include "player/value_assets.hpp"
#include "flow/game_events.hpp"
#include "flow/game_play_manager.hpp"
#include "support/game_fixture.hpp"
#include "ui/ui_home_manager.hpp"
#include "platform/scene/ui.hpp"
#include "ui/ui_boost_manager.hpp"

namespace sf::test {

struct PlayerBodyFixture : GameFixture {
    // The managers get pointers to these value objects, and the tests read the same ones. Each
    // test has its own fixture object, so no charge or jump count carries over.
    Boost boost;
    Lift lift;
    PlayerLiftManager* lifter = nullptr;
    UiLiftManager* liftBar = nullptr;
    JumpsCount jumps;
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    PlayerBounceManager* bounce = nullptr;
    PlayerBoostManager* charge = nullptr;
    RightFoot* rightFoot = nullptr;
    LeftFoot* leftFoot = nullptr;
    RightButton* rightButton = nullptr;
    LeftButton* leftButton = nullptr;
    KeyboardInput* keys = nullptr;
    UiBoostManager* bar = nullptr;
    ParticlePooler* pool = nullptr;
    Transform* pivot = nullptr;
    PlayerManager* player = nullptr;
    HeadHitsGround* head = nullptr;
    GamePlayManager* gate = nullptr;
    UiHomeManager* home = nullptr;

    // A component on a new object that stays off until the test switches it on (so that its
    // set-up sees the references the test gives it).
    template <class T>
    T* Inactive(const std::string& name) {
        GameObject* go = rt.world().CreateObject(name);
        go->SetActive(false);
        return go->AddComponent<T>();
    }
    // The position is relative to the parent: a spawn at (0, -0.15) under a foot at (0.4, -0.75)
    // sits at (0.4, -0.9) from the root while nothing is turned.
    GameObject* Child(const std::string& name, Transform& parent, Vector3 local) {
        GameObject* go = rt.world().CreateObject(name);
        go->transform().SetParent(&parent, false);
        go->transform().SetLocalPosition(local);
        return go;
    }
    // Needs root to exist already. The link to the other foot is left to BuildBody, since it can
    // only be made once both feet are there.
    template <class F>
    F* MakeFoot(const std::string& name, Vector3 local) {
        GameObject* go = Child(name, root->transform(), local);
        F* f = go->AddComponent<F>();
        f->particleSpawn = &Child(name + "Spawn", go->transform(), {0, -0.15f})->transform();
        return f;
    }
    GameObject* Template(const std::string& name) {
        GameObject* t = rt.world().CreateObject(name);
        t->SetActive(false);
        t->AddComponent<Particle>();
        return t;
    }

    void BuildBody() {
        // Equal to the 0.02 s frame of the tests' Step, so one Step brings the one physics step on
        // which a kick or lift push shows in the velocity.
        rt.clock().fixedDeltaTime = 0.02f;
        root = rt.world().CreateObject("player");
        body = root->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        // At the root's own origin, so the body turns in place until a test moves the pivot.
        pivot = &Child("pivot", root->transform(), {0, 0})->transform();
        leftFoot = MakeFoot<LeftFoot>("leftFoot", {-0.4f, -0.75f});
        rightFoot = MakeFoot<RightFoot>("rightFoot", {0.4f, -0.75f});
        leftFoot->otherFoot = &rightFoot->transform();
        rightFoot->otherFoot = &leftFoot->transform();
        rightButton = Add<RightButton>("rightButton");
        leftButton = Add<LeftButton>("leftButton");
        keys = Add<KeyboardInput>("keys");
        bar = Inactive<UiBoostManager>("boostBar");

        GameObject* poolObject = rt.world().CreateObject("particles");
        // Off while the list is filled, so that the pool does its set-up with all three tags
        // present.
        poolObject->SetActive(false);
        pool = poolObject->AddComponent<ParticlePooler>();
        pool->pools = {{"Poof", 3, Template("poof")->GetComponent<Particle>()},
                       {"BoostFx", 2, Template("boostFx")->GetComponent<Particle>()},
                       {"DashFx", 2, Template("dashFx")->GetComponent<Particle>()}};
        poolObject->SetActive(true);

        charge = root->AddComponent<PlayerBoostManager>();
        bounce = root->AddComponent<PlayerBounceManager>();
        bounce->boost = &boost;
        bounce->jumpsCount = &jumps;
        // The two forces differ so that a test can tell from the speed alone which one was used:
        // on mass 1 the body leaves at 8 or at 13.
        bounce->normalBounceForce = 8;
        bounce->boostBounceForce = 13;
        // Degrees a second: a full turn takes 2 s, or 120 frames of 1/60 s.
        bounce->normalRotationSpeed = 180;
        bounce->slidePower = 100;
        bounce->rigidBody = body;
        bounce->rotationPivot = pivot;
        bounce->rightButton = rightButton;
        bounce->leftButton = leftButton;
        bounce->uiBoostManager = bar;
        bounce->playerBoostManager = charge;
        bounce->rightFoot = rightFoot;
        bounce->leftFoot = leftFoot;
        bounce->particlePooler = pool;
        bounce->keyboardInput = keys;
        head = Child("head", root->transform(), {0, 0.7f})->AddComponent<HeadHitsGround>();
        head->rightFoot = rightFoot;
        head->leftFoot = leftFoot;
        home = Add<UiHomeManager>("home");
        // The player manager gets the gate, and the gate gets the home screen; tests start play
        // through home->TapToPlay and then switch gravity off again.
        gate = Add<GamePlayManager>("gate");
        gate->uiHome = home;
        gate->gameEvents = Add<GameEvents>("events");
        player = root->AddComponent<PlayerManager>();
        player->gamePlayManager = gate;
        player->rb = body;
        player->headHitsGround = head;
        player->rotationPivot = pivot;
        player->collectiblesTarget = pivot;
        charge->playerManager = player;
        liftBar = Inactive<UiLiftManager>("liftBar");
        lifter = root->AddComponent<PlayerLiftManager>();
        lifter->lift = &lift;
        // From 0 to 1 at 0.5 a second takes 2 s, about 120 frames of 1/60 s.
        lifter->liftMaxValue = 1;
        lifter->liftSpeed = 0.5f;
        lifter->liftPower = 6;
        lifter->playerBounceManager = bounce;
        lifter->playerManager = player;
        lifter->uiLiftManager = liftBar;
        lifter->rigidBody = body;
        lifter->rightFoot = rightFoot;
        lifter->leftFoot = leftFoot;

        // The bars, wired to the body, with their images.
        bar->boostFill = Add<Image>("boostFill");
        bar->flash = Add<Image>("boostFlash");
        bar->playerBounceManager = bounce;
        bar->playerManager = player;
        // The bar has its own copy of the rate, equal to the one charge gets below.
        bar->boostSpeed = 0.5f;
        liftBar->liftFill = Add<Image>("liftFill");
        liftBar->flash = Add<Image>("liftFlash");
        liftBar->playerLiftManager = lifter;
        liftBar->playerManager = player;
        liftBar->playerBounceManager = bounce;
        liftBar->liftSpeed = 0.5f;
        // Switched on last, once their images and managers are set.
        bar->gameObject().SetActive(true);
        liftBar->gameObject().SetActive(true);
        charge->boost = &boost;
        // bounce and charge point at each other, so this half of the link has to wait until both
        // exist.
        charge->playerBounceManager = bounce;
        charge->boostMaxValue = 1;
        charge->boostSpeed = 0.5f;
    }

    // How many pooled effects with this tag are showing.
    int Showing(const std::string& tag) {
        // Goes by each particle's own active flag, so an effect that has been switched off again
        // no longer counts.
        int n = 0;
        for (Particle* p : pool->PoolDictionary[tag]) n += p->gameObject().activeSelf() ? 1 : 0;
        return n;
    }
    // Raises the hit event directly, with no physics, no orientation check and a null platform.
    // OnFootHitsGroundTransform is not raised, so a test of the lift, which ignores ActivateLift
    // until a foot has landed, must raise that one itself.
    void Hit(Foot* foot) { foot->OnFootHitsGround.Raise(foot, foot->particleSpawn.Get(), nullptr); }
};

}  // namespace sf::test
