// Rigid bodies and colliders on game objects: notifications, layers, queries, bodies moved by
// code, and the two families kept apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/reflect.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/physics.hpp"
#include "platform/scene/physics_system.hpp"

namespace sf::test {
namespace {

// Used both as the fixed step and as the length of each frame, so one Frame is meant to be one
// physics step and the tests can expect exact counts. 60 steps are 1.2 seconds.
constexpr float kStep = 0.02f;

// Writes every contact hook it receives as "<object>:<hook>:<other object>".
class ContactLog : public Component {
public:
    // Borrowed from the fixture and used by Note without a null check, so it must be set before
    // the first hook arrives. Make sets it right after adding the component.
    std::vector<std::string>* out = nullptr;
    // Filled by CollisionBegins alone, with the first contact's normal, so its size is also the
    // number of collisions begun.
    std::vector<Vector3> normals;
    // Builds entries such as "ball:enter:zone". The first name is the object this component sits
    // on, which need not be the one holding the collider.
    void Note(const char* hook, const GameObject& other) {
        out->push_back(gameObject().name() + ":" + hook + ":" + other.name());
    }
    void TriggerEntered(Collider& o) override { Note("enter", o.gameObject()); }
    void TriggerStays(Collider& o) override { Note("stay", o.gameObject()); }
    void TriggerLeft(Collider& o) override { Note("left", o.gameObject()); }
    void CollisionBegins(const Collision& c) override {
        Note("begin", *c.gameObject);
        normals.push_back(c.contacts[0].normal);
    }
    void CollisionStays(const Collision& c) override { Note("stays", *c.gameObject); }
    void CollisionEnds(const Collision& c) override { Note("end", *c.gameObject); }
    void TriggerEntered2D(Collider& o) override { Note("enter2d", o.gameObject()); }
    void TriggerStays2D(Collider& o) override { Note("stay2d", o.gameObject()); }
    void TriggerLeft2D(Collider& o) override { Note("left2d", o.gameObject()); }
    void CollisionBegins2D(const Collision& c) override { Note("begin2d", *c.gameObject); }
    void CollisionStays2D(const Collision& c) override { Note("stays2d", *c.gameObject); }
    void CollisionEnds2D(const Collision& c) override { Note("end2d", *c.gameObject); }
};

// Hears only the entering of a trigger, as its type declares.
class HearsOnlyEntering : public Component {
public:
    int entered = 0;
    void TriggerEntered(Collider&) override { ++entered; }
};

// Builds small scenes and advances them in fixed steps. Make gives its objects a ContactLog that
// writes to the shared log, so a test moves things, calls Steps and then reads the entries with
// Count and IndexOf. The log keeps growing within a test unless it is cleared, so later counts
// include earlier contacts.
class PhysicsComponentsTest : public ::testing::Test {
protected:
    Runtime rt;
    std::vector<std::string> log;

    void SetUp() override {
        rt.world().AddScene("test", "", 1);
        rt.clock().fixedDeltaTime = kStep;
    }

    // The ContactLog goes on before whatever the test adds next, so contacts are recorded from the
    // object's first step. Objects that must start without a listener are created through the
    // world instead.
    GameObject* Make(const std::string& name, Vector3 at, int layer = 0) {
        GameObject* go = rt.world().CreateObject(name);
        go->SetLayer(layer);
        go->transform().SetPosition(at);
        auto* l = go->AddComponent<ContactLog>();
        l->out = &log;
        return go;
    }
    template <class C = BoxCollider>
    C* Ground(const std::string& name = "ground", int layer = 0) {
        // With a height of 1 and its centre at y = -0.5, the box has its top at y = 0. A ball of
        // radius 0.5 therefore rests with its centre at y = 0.5.
        GameObject* g = Make(name, {0, -0.5f}, layer);
        auto* box = g->AddComponent<C>();
        box->size = {20, 1, 1};
        // The size was written as a plain field, so Refresh follows it, as it does wherever these
        // tests write a collider's size or radius.
        box->Refresh();
        return box;
    }
    // Body and collider types are chosen together, so that a 2D test can ask for the 2D version of
    // both. The body is returned; the collider is reached through its object.
    template <class B = Rigidbody, class C = SphereCollider>
    B* Ball(const std::string& name, Vector3 at, int layer = 0) {
        GameObject* b = Make(name, at, layer);
        b->AddComponent<C>();  // radius 0.5
        return b->AddComponent<B>();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(kStep);
    }
    // Matches whole entries, so "ball:stay:zone" does not count "ball:stay2d:zone".
    int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
    // Gives the log's size when the entry is absent, which sorts after every real entry. The order
    // checks therefore stand beside Count checks that prove both entries exist.
    std::size_t IndexOf(const std::string& entry) const {
        return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
    }
};

TEST_F(PhysicsComponentsTest, TriggerEnteredStaysAndLeftComeOnceEachStepInOrder) {
    GameObject* zone = Make("zone", {0, 0});
    zone->AddComponent<BoxCollider>()->SetIsTrigger(true);
    Rigidbody* ball = Ball("ball", {5, 0});
    // Without this the ball would fall away from the zone's height between the moves made by code.
    ball->SetUseGravity(false);
    Steps(2);
    EXPECT_TRUE(log.empty());

    ball->transform().SetPosition({0, 0});
    // The first of the five steps reports the entering and the other four the staying.
    Steps(5);
    ball->transform().SetPosition({5, 0});
    Steps(3);

    // Both sides hear of it, each naming the other.
    for (const char* side : {"ball", "zone"}) {
        const std::string other = std::string(side) == "ball" ? "zone" : "ball";
        const std::string me = std::string(side) + ":";
        EXPECT_EQ(Count(me + "enter:" + other), 1) << side;
        EXPECT_EQ(Count(me + "stay:" + other), 4) << side;  // every step after the entering one
        EXPECT_EQ(Count(me + "left:" + other), 1) << side;
        EXPECT_LT(IndexOf(me + "enter:" + other), IndexOf(me + "stay:" + other));
        EXPECT_LT(IndexOf(me + "stay:" + other), IndexOf(me + "left:" + other));
    }
}

TEST_F(PhysicsComponentsTest, ACollisionBeginsStaysAndEndsWithNormalsTowardTheReceiver) {
    Ground();
    Rigidbody* ball = Ball("ball", {0, 2});
    // The ball's lowest point starts 1.5 above the ground and 80 steps give it 1.6 seconds, enough
    // to land and still collect more than ten stays.
    Steps(80);  // falls and comes to rest
    EXPECT_EQ(Count("ball:begin:ground"), 1);
    EXPECT_EQ(Count("ground:begin:ball"), 1);
    EXPECT_GT(Count("ball:stays:ground"), 10);
    EXPECT_EQ(Count("ball:end:ground"), 0);

    auto* ballLog = ball->gameObject().GetComponent<ContactLog>();
    auto* groundLog = rt.world().FindObjectByName("ground")->GetComponent<ContactLog>();
    // Exactly one normal per side also shows that the ball did not bounce off and begin a second
    // collision.
    ASSERT_EQ(ballLog->normals.size(), 1u);
    ASSERT_EQ(groundLog->normals.size(), 1u);
    EXPECT_NEAR(ballLog->normals[0].y, 1, 1e-3);  // the ground pushes the ball up
    EXPECT_NEAR(groundLog->normals[0].y, -1, 1e-3);

    // Lifting the ball by code breaks the contact without any push, and the end must be reported
    // by the very next step.
    ball->transform().SetPosition({0, 5});
    Steps(1);
    EXPECT_EQ(Count("ball:end:ground"), 1);
    EXPECT_EQ(Count("ground:end:ball"), 1);
}

TEST_F(PhysicsComponentsTest, TheProjectCollisionMatrixFiltersPairs) {
    struct Case {
        int ballLayer, groundLayer;
        bool ignored;
        bool meet;
    };
    // Two different layers and one layer with itself are each tried both allowed and ignored.
    for (Case c : {Case{8, 9, false, true}, Case{8, 9, true, false}, Case{9, 9, false, true}, Case{8, 8, true, false}}) {
        log.clear();
        // The scene is replaced and the log cleared for each case, because the objects reuse the
        // same names and old entries would be counted again.
        rt.world().UnloadScenes();
        rt.world().AddScene("test", "", 1);
        ProjectSettings project;
        // Starts with every pair allowed, so the bits cleared below are the only ones that can
        // stop a contact.
        project.collisionMasks.fill(0xffffffffu);
        if (c.ignored) {
            // The pair is cleared from both sides to keep the masks symmetric: for 8 and 9, mask 8
            // loses bit 9 and mask 9 loses bit 8. For 8 with 8 both lines clear the same bit.
            project.collisionMasks[c.ballLayer] &= ~(1u << c.groundLayer);
            project.collisionMasks[c.groundLayer] &= ~(1u << c.ballLayer);
        }
        rt.FindSystem<PhysicsSystem>()->ContentOpened(project);
        Ground("ground", c.groundLayer);
        Rigidbody* ball = Ball("ball", {0, 1}, c.ballLayer);
        Steps(60);
        EXPECT_EQ(Count("ball:begin:ground") == 1, c.meet) << c.ballLayer << "/" << c.groundLayer;
        EXPECT_EQ(ball->transform().position().y > 0, c.meet) << "a filtered ball falls through";
    }
}

TEST_F(PhysicsComponentsTest, AnOverlapQueryFindsOnlyCollidersOnMaskedLayers) {
    for (int layer : {0, 8, 9, 9, 31}) {
        // The remainder spreads the spheres over x = 0, 0.4, 0, 0 and 0.2, all within the query's
        // radius of 1, so only the mask decides which are found.
        GameObject* go = Make("on" + std::to_string(layer), {0.2f * static_cast<float>(layer % 3), 0}, layer);
        auto* c = go->AddComponent<SphereCollider>();
        c->radius = 0.3f;
        c->Refresh();
    }
    // Shares layer 9 but lies out of reach, so the mask for layer 9 must give 2 and not 3.
    GameObject* far = Make("far", {10, 0}, 9);
    far->AddComponent<SphereCollider>();
    Steps(1);

    Collider* found[8];
    struct Case {
        std::uint32_t mask;
        int expected;
    };
    // The empty mask and the mask of an unused layer must both find nothing, while the full mask
    // finds the five near spheres and still leaves out the far one.
    for (Case c : {Case{1u << 9, 2}, Case{(1u << 8) | (1u << 31), 2}, Case{0, 0}, Case{0xffffffffu, 5}, Case{1u << 5, 0}}) {
        const int n = Physics::OverlapSphere({0, 0}, 1, found, 8, c.mask);
        EXPECT_EQ(n, c.expected) << std::hex << c.mask;
        for (int i = 0; i < n; ++i) EXPECT_TRUE((c.mask >> found[i]->gameObject().layer()) & 1u);
    }
    // The caller's buffer bounds what is written.
    EXPECT_EQ(Physics::OverlapSphere({0, 0}, 1, found, 2), 2);
}

TEST_F(PhysicsComponentsTest, AKinematicBodyWithGravityOffStaysPut) {
    Rigidbody* held = Ball("held", {0, 3});
    // Lets the body gather falling speed first, so the check for zero velocity below shows that
    // turning kinematic stops it.
    Steps(5);
    held->SetIsKinematic(true);
    held->SetUseGravity(false);
    const float y = held->transform().position().y;
    Steps(50);
    EXPECT_FLOAT_EQ(held->transform().position().y, y);
    EXPECT_FLOAT_EQ(held->Velocity().y, 0);
    held->SetIsKinematic(false);
    held->SetUseGravity(true);
    Steps(10);
    EXPECT_LT(held->transform().position().y, 3);
}

TEST_F(PhysicsComponentsTest, AnImpulseChangesVelocityByImpulseOverMass) {
    for (float mass : {0.5f, 1.f, 4.f}) {
        // Spaced by mass, at x = 5, 10 and 40, so that the bodies of earlier rounds do not touch
        // this one.
        Rigidbody* b = Ball("b" + std::to_string(mass), {mass * 10, 5});
        b->SetMass(mass);
        b->SetUseGravity(false);
        Steps(1);
        b->SetVelocity({1, 0, 0});
        // The velocity is read back with no step in between, so the impulse must act at once. For
        // mass 0.5 the result is x = 1 + 4 = 5 and y = 6; for mass 4 it is x = 1.5 and y = 0.75.
        b->AddImpulse({2, 3, 0});
        EXPECT_NEAR(b->Velocity().x, 1 + 2 / mass, 1e-4) << mass;
        EXPECT_NEAR(b->Velocity().y, 3 / mass, 1e-4) << mass;
    }
}

TEST_F(PhysicsComponentsTest, MovingATransformByCodeTeleportsItsBody) {
    Ground();
    Rigidbody* ball = Ball("ball", {0, 0.5f});
    Steps(5);
    // Past a wall in between: a teleport does not sweep.
    GameObject* wall = Make("wall", {3, 0.5f});
    auto* wallBox = wall->AddComponent<BoxCollider>();
    wallBox->size = {0.2f, 5, 1};
    wallBox->Refresh();
    ball->transform().SetPosition({6, 0.5f});
    Steps(1);
    EXPECT_NEAR(ball->transform().position().x, 6, 1e-3);
    EXPECT_EQ(Count("ball:begin:wall"), 0);

    // A static collider moved by code is met where it now is.
    wall->transform().SetPosition({6, 0.5f});
    // The wall now stands on the ball's centre, and one step is enough to find the new contact.
    Steps(1);
    EXPECT_EQ(Count("ball:begin:wall"), 1);
}

// A held static collider stays where the world had it while its object moves; let go, it is met
// where its object is by the next step. A rigid body's collider moves with the body regardless.
TEST_F(PhysicsComponentsTest, AHeldStaticColliderStaysWhereItWasUntilLetGo) {
    GameObject* zone = Make("zone", {0, 0});
    auto* trigger = zone->AddComponent<BoxCollider>();
    trigger->SetIsTrigger(true);
    Rigidbody* ball = Ball("ball", {5, 0});
    ball->SetUseGravity(false);
    Steps(1);

    trigger->SetHeld(true);
    EXPECT_TRUE(trigger->Held());
    trigger->SetHeld(true);  // again: nothing changes
    zone->transform().SetPosition({5, 0});  // onto the ball, but held
    Steps(3);
    EXPECT_EQ(Count("ball:enter:zone"), 0);
    // The object is already at x = 5; PhysicsPosition reports where the physics world has the
    // collider, which is still 0.
    EXPECT_EQ(trigger->PhysicsPosition().x, 0);
    ball->transform().SetPosition({0, 0});  // onto where the world has it
    Steps(1);
    EXPECT_EQ(Count("ball:enter:zone"), 1);
    ball->transform().SetPosition({5, 0});
    Steps(1);
    EXPECT_EQ(Count("ball:left:zone"), 1);

    // Let go after moves made while held: the last of them counts, before the next step.
    zone->transform().SetPosition({9, 0});
    zone->transform().SetPosition({5, 0});
    trigger->SetHeld(false);
    EXPECT_FALSE(trigger->Held());
    Steps(1);
    // Counts add up over the test: one entering while the zone was held at 0 and one now at 5. The
    // position 9 set in between leaves no trace.
    EXPECT_EQ(Count("ball:enter:zone"), 2);
    EXPECT_EQ(trigger->PhysicsPosition().x, 5);

    // Holding a body's collider leaves it with its body.
    auto* ballShape = ball->gameObject().GetComponent<SphereCollider>();
    ballShape->SetHeld(true);
    ball->transform().SetPosition({-5, 0});
    Steps(1);
    EXPECT_EQ(ballShape->PhysicsPosition().x, -5);
    EXPECT_EQ(Count("ball:left:zone"), 2);
}

TEST_F(PhysicsComponentsTest, AChildColliderTellsItsObjectAndItsBodysObject) {
    Ground();
    GameObject* body = Make("body", {0, 2});
    // The trigger below is the only collider on this body, so nothing stops the fall. Frozen
    // rotation keeps the foot beneath it.
    body->AddComponent<Rigidbody>()->freezeRotation = true;
    GameObject* foot = Make("foot", {0, 1.5f});
    // Passing true keeps the foot at its world height of 1.5, which the last check compares
    // against.
    foot->transform().SetParent(&body->transform(), true);
    auto* sensor = foot->AddComponent<SphereCollider>();
    sensor->radius = 0.2f;
    sensor->SetIsTrigger(true);
    sensor->Refresh();
    // The collider must already know its body here, before any step has run.
    ASSERT_EQ(sensor->attachedRigidbody(), body->GetComponent<Rigidbody>());
    Steps(60);
    EXPECT_EQ(Count("foot:enter:ground"), 1);
    // The body's object has no collider of its own and is told only because the foot's collider
    // belongs to its body.
    EXPECT_EQ(Count("body:enter:ground"), 1);
    // The ground hears of the foot's collider, whose object is the foot.
    EXPECT_EQ(Count("ground:enter:foot"), 1);
    // The foot moves with its body.
    EXPECT_LT(foot->transform().position().y, 1.5f);
}

// A listener added to an object in the middle of a contact hears that contact from the next
// step on, whether it sits with the collider or with the body above it, and whether or not the
// object already had a component that heard another kind of contact.
TEST_F(PhysicsComponentsTest, AListenerAddedMidPlayHearsTheContactFromTheNextStep) {
    struct Case {
        const char* name;
        bool colliderOnChild;  // the listener goes on the body's object, the collider below it
        bool enteringHeardBefore;
    };
    for (const Case& c : {Case{"own object", false, false}, Case{"own object, another hook", false, true},
                          Case{"body's object", true, false}, Case{"body's object, another hook", true, true}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        GameObject* zone = Make("zone", {0, 0});
        zone->AddComponent<BoxCollider>()->SetIsTrigger(true);
        // Created without Make so that it has no ContactLog yet; the one added mid-contact is the
        // subject of the test.
        GameObject* body = rt.world().CreateObject("body");
        auto* rb = body->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        GameObject* shapeHolder = body;
        if (c.colliderOnChild) {
            shapeHolder = rt.world().CreateObject("shape");
            shapeHolder->transform().SetParent(&body->transform(), false);
        }
        shapeHolder->AddComponent<SphereCollider>();
        HearsOnlyEntering* early = c.enteringHeardBefore ? body->AddComponent<HearsOnlyEntering>() : nullptr;
        Steps(3);
        if (early) {
            EXPECT_EQ(early->entered, 1);
        }
        // The zone names the object that holds the collider, "body" or "shape", even when the
        // rigid body sits on the parent.
        EXPECT_EQ(Count("zone:enter:" + shapeHolder->name()), 1);

        body->AddComponent<ContactLog>()->out = &log;
        // Two steps must give exactly two stays: the new listener misses no step and is not told
        // twice.
        Steps(2);
        EXPECT_EQ(Count("body:stay:zone"), 2);
        body->transform().SetPosition({5, 0});
        Steps(1);
        EXPECT_EQ(Count("body:left:zone"), 1);
        EXPECT_EQ(Count("body:enter:zone"), 0);  // it came after the entering
        // Both are destroyed and a step is run so that the next case does not meet this zone or
        // body.
        Destroy(zone);
        Destroy(body);
        Steps(1);
    }
}

TEST_F(PhysicsComponentsTest, TheTwoFamiliesNeverMeetAndEachHasItsOwnHooks) {
    Ground<BoxCollider>("ground3d");
    // Lies in the same place as the 3D ground, so each ball comes down on both and only the family
    // separation decides which one it meets.
    Ground<BoxCollider2D>("ground2d");
    Ball<Rigidbody, SphereCollider>("ball3d", {-3, 1});
    Ball<Rigidbody2D, CircleCollider2D>("ball2d", {3, 1});
    Steps(60);
    EXPECT_EQ(Count("ball3d:begin:ground3d"), 1);
    EXPECT_EQ(Count("ball2d:begin2d:ground2d"), 1);
    EXPECT_EQ(Count("ball2d:begin:ground2d"), 0);
    // Objects of the 2D family hear only 2D hooks, the others only standard ones.
    for (const std::string& e : log) {
        const std::string who = e.substr(0, e.find(':'));
        // Takes the text between the first and last colon: "ball2d:begin2d:ground2d" gives
        // "begin2d". This relies on object names having no colon.
        const std::string hook = e.substr(who.size() + 1, e.rfind(':') - who.size() - 1);
        const bool flatObject = who.find("2d") != std::string::npos;
        const bool flatHook = hook.size() > 2 && hook.compare(hook.size() - 2, 2, "2d") == 0;
        EXPECT_EQ(flatObject, flatHook) << e;
    }
    EXPECT_EQ(Count("ball3d:begin:ground2d"), 0);
    EXPECT_EQ(Count("ball2d:begin2d:ground3d"), 0);
}

TEST_F(PhysicsComponentsTest, ADeactivatedColliderStopsTakingPartAndComesBack) {
    Ground();
    Rigidbody* ball = Ball("ball", {0, 0.5f});
    Steps(10);
    GameObject* ground = rt.world().FindObjectByName("ground");
    ground->SetActive(false);
    Steps(30);
    EXPECT_LT(ball->transform().position().y, -1);  // nothing holds it up
    ground->SetActive(true);
    ball->transform().SetPosition({0, 2});
    // Clears the speed gathered in the fall, so the ball drops from rest onto the restored ground.
    ball->SetVelocity({0, 0, 0});
    Steps(80);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsComponentsTest, AColliderDestroyedInsideAHookIsNotReportedAgain) {
    class Eater : public Component {
    public:
        // Make added the ContactLog before this component, and the entry for the mouth is expected
        // even though the ball is destroyed during the same notification.
        void TriggerEntered(Collider& other) override { Destroy(&other.gameObject()); }
    };
    GameObject* mouth = Make("mouth", {0, 0});
    mouth->AddComponent<SphereCollider>()->SetIsTrigger(true);
    mouth->AddComponent<Eater>();
    Rigidbody* a = Ball("a", {0, 0});
    a->SetUseGravity(false);
    Steps(3);
    // The mouth is told first (its collider is older) and eats the ball before the ball's turn.
    EXPECT_EQ(Count("mouth:enter:a"), 1);
    // One entry after three steps means that neither a stay nor a leaving was reported for the
    // destroyed ball, and that the ball itself was never told.
    EXPECT_EQ(log.size(), 1u) << log.back();
}

TEST_F(PhysicsComponentsTest, ABodyThatGoesHandsItsCollidersToTheBodyAboveIt) {
    Ground();
    GameObject* outer = Make("outer", {0, 3});
    outer->AddComponent<Rigidbody>()->useGravity = false;
    GameObject* inner = Make("inner", {0, 3});
    inner->transform().SetParent(&outer->transform(), true);
    Rigidbody* innerBody = inner->AddComponent<Rigidbody>();
    auto* sphere = inner->AddComponent<SphereCollider>();
    Steps(1);
    // With a body on its own object and another on the parent, the collider belongs to the nearer
    // one.
    ASSERT_EQ(sphere->attachedRigidbody(), innerBody);

    // Destroys only the component; the object and its sphere live on and need a new body.
    Destroy(innerBody);
    Steps(1);
    EXPECT_EQ(sphere->attachedRigidbody(), outer->GetComponent<Rigidbody>());
    Collider* found[4];
    // Exactly one result shows that the sphere survived the change of body and was not left in the
    // world twice.
    EXPECT_EQ(Physics::OverlapSphere({0, 3}, 0.1f, found, 4, ~0u), 1);
}

TEST_F(PhysicsComponentsTest, ABodyShrunkToNothingIsDestroyedWithoutComplaint) {
    // The finish shrinks the player to nothing before the next level replaces the scene.
    std::vector<std::string> errors;
    // The sink holds a reference to the local errors vector, so it has to be replaced before this
    // test returns.
    Log::SetSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    Rigidbody* body = Ball("player", {0, 3});
    // Adds a second kind of shape, so both a sphere and a capsule go through the shrinking.
    body->gameObject().AddComponent<CapsuleCollider>();
    Steps(1);
    body->transform().SetLocalScale({0, 0, 0});
    // Runs a step while the shapes have no size, so that both this step and the later destruction
    // are covered by the error check.
    Steps(1);
    Destroy(&body->gameObject());
    Steps(1);
    Log::SetSink({});
    // Comparing with an empty list, rather than checking for emptiness, prints the messages when
    // the test fails.
    EXPECT_EQ(errors, std::vector<std::string>{});
}

}  // namespace

SF_REGISTER(HearsOnlyEntering) {}

}  // namespace sf::test
