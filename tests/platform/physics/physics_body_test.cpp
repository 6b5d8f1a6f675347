// Bodies: exact mass and impulses, kinematic and gravity-free bodies holding still, teleports,
// the shapes resting where they should, and refusing bad input.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "physics_test_world.hpp"

namespace sf::test {
namespace {

using K = ContactEventKind;

ShapeDef BoxDef(float w, float h) {
    ShapeDef d;
    d.kind = ShapeKind::Box;
    d.size = {w, h};
    return d;
}
ShapeDef CircleDef(float r) {
    ShapeDef d;
    d.kind = ShapeKind::Circle;
    d.radius = r;
    return d;
}
// The height includes the round ends, so it may not be less than the width. At an angle of 0 the
// capsule stands upright, and at 90 it lies on its side.
ShapeDef CapsuleDef(float w, float h, float angle = 0) {
    ShapeDef d;
    d.kind = ShapeKind::Capsule;
    d.size = {w, h};
    d.angleDegrees = angle;
    return d;
}
// The offset shifts all the points relative to the body's origin. Nothing is checked here;
// AddShape refuses a bad point list, which the bad input cases rely on.
ShapeDef PolygonDef(std::vector<Vector3> points, Vector3 offset = {}) {
    ShapeDef d;
    d.kind = ShapeKind::Polygon;
    d.points = std::move(points);
    d.offset = offset;
    return d;
}

// ---------------------------------------------------------------------------------------------

struct ImpulseCase {
    // Becomes the end of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    Vector3 impulse;
    float mass;
    // May be empty: a body without shapes still has its set mass.
    std::vector<ShapeDef> shapes;
};

class Impulse : public PhysicsTest, public ::testing::WithParamInterface<ImpulseCase> {};

// No step is taken in this test, so each impulse has to show in the velocity as soon as the call
// returns.
TEST_P(Impulse, ChangesVelocityByImpulseOverTheSetMassWhateverTheShapes) {
    const ImpulseCase& c = GetParam();
    world.SetGravity({0, 0});
    BodyId b = Body(BodyType::Dynamic, {0, 0}, true, c.mass);
    for (const auto& s : c.shapes) ASSERT_NE(world.AddShape(b, s), kNoId);
    // Exact, although the shapes were added after the mass was set: their areas must not feed into
    // it.
    EXPECT_EQ(world.Mass(b), c.mass);

    // Measures the difference made by one impulse, so kicks can follow one another without
    // resetting the velocity. For the offset polygon 0.7 / 3 gives 0.233 a component, and 0.117
    // once the mass is doubled. That polygon's own centre lies near (2.33, 1.33), so a centre of
    // mass taken from the shapes would show up as spin.
    auto expectKick = [&](float mass) {
        const Vector3 before = world.Velocity(b);
        world.AddImpulse(b, c.impulse);
        const Vector3 after = world.Velocity(b);
        EXPECT_NEAR(after.x - before.x, c.impulse.x / mass, 1e-5);
        EXPECT_NEAR(after.y - before.y, c.impulse.y / mass, 1e-5);
        // Through the centre of mass, which sits at the body origin: no spin.
        EXPECT_EQ(world.AngularVelocityDegrees(b), 0.f);
    };
    expectKick(c.mass);

    world.SetMass(b, 2 * c.mass);
    EXPECT_EQ(world.Mass(b), 2 * c.mass);
    expectKick(2 * c.mass);

    // A shape more or less does not change the mass.
    ShapeId extra = world.AddShape(b, BoxDef(3, 0.2f));
    // Adding or removing a shape is where an engine may work out the mass and its centre from the
    // shapes again, so the kick is repeated after each.
    expectKick(2 * c.mass);
    world.RemoveShape(extra);
    expectKick(2 * c.mass);

    // Kinematic and back keeps the set mass.
    world.SetKinematic(b, true);
    world.SetKinematic(b, false);
    EXPECT_EQ(world.Mass(b), 2 * c.mass);
    world.SetVelocity(b, {});
    expectKick(2 * c.mass);
}

// light_body_big_box gains 5 / 0.25 = 20 upward however large its box is, and no_shape gains 4 / 2
// = 2 with nothing attached.
INSTANTIATE_TEST_SUITE_P(
    Table, Impulse,
    ::testing::Values(
        ImpulseCase{"unit_box", {1, 0}, 1, {BoxDef(1, 1)}},
        ImpulseCase{"light_body_big_box", {0, 5}, 0.25f, {BoxDef(10, 10)}},
        ImpulseCase{"heavy_body_small_circle", {-3, 2}, 7.5f, {CircleDef(0.1f)}},
        ImpulseCase{"capsule", {2, -1}, 0.5f, {CapsuleDef(0.5f, 2)}},
        ImpulseCase{"offset_polygon",
                    {0.7f, 0.7f},
                    3,
                    {PolygonDef({{0, 0}, {1, 0}, {0, 1}}, {2, 1})}},
        ImpulseCase{"several_shapes", {-6, -4}, 1.5f, {BoxDef(1, 2), CircleDef(1), CapsuleDef(1, 3)}},
        ImpulseCase{"no_shape", {4, 0}, 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

struct StillCase {
    const char* name;
    BodyType type;
    bool gravity;
};

class HoldsStill : public PhysicsTest, public ::testing::WithParamInterface<StillCase> {};

TEST_P(HoldsStill, ExactlyWhereItIsAcrossSteps) {
    const StillCase& c = GetParam();
    BodyDef def;
    def.type = c.type;
    def.position = {1.3f, 2.7f};
    // A tilted pose at uneven coordinates would show rounding drift if a step worked out the pose
    // again, which a body at the origin with no turn could hide.
    def.angleDegrees = 17;
    def.gravity = c.gravity;
    BodyId b = world.CreateBody(def);
    Box(b, 2, 0.5f);
    // The flag is kept as given even for a kinematic body, which gravity does not move.
    EXPECT_EQ(world.GravityEnabled(b), c.gravity);
    // The reference is what the world reports, not the numbers put in, because storing an angle
    // may round it.
    const Vector3 at = world.Position(b);
    const float angle = world.AngleDegrees(b);
    for (int i = 0; i < 120; ++i) {
        world.Step(kDt);
        // Exact on purpose of the rule being tested: still means not one bit of change. ASSERT
        // stops at the first step that drifts instead of repeating the failure up to 120 times.
        ASSERT_EQ(world.Position(b).x, at.x) << "step " << i;
        ASSERT_EQ(world.Position(b).y, at.y) << "step " << i;
        ASSERT_EQ(world.AngleDegrees(b), angle) << "step " << i;
    }
}

// A dynamic body with gravity on is the one that falls, so it has no place in this table.
INSTANTIATE_TEST_SUITE_P(
    Bodies, HoldsStill,
    ::testing::Values(StillCase{"kinematic_gravity_off", BodyType::Kinematic, false},
                      StillCase{"kinematic_gravity_on", BodyType::Kinematic, true},
                      StillCase{"dynamic_gravity_off", BodyType::Dynamic, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, AKinematicPlatformIsNotPushedAndAFallingBodyMadeKinematicStops) {
    BodyId platform = Body(BodyType::Kinematic, {0, 0}, /*gravity=*/false);
    Box(platform, 4, 0.5f);
    // The heavy crate lands on the platform while the loop below runs or before it, so the
    // platform is checked under load.
    BodyId crate = Body(BodyType::Dynamic, {0, 3}, true, 50);
    Box(crate, 1, 1);
    BodyId falling = Body(BodyType::Dynamic, {8, 20});
    Box(falling, 1, 1);
    StepMany(30);
    // The body must really be falling first, or the stop checked below would prove nothing.
    ASSERT_LT(world.Velocity(falling).y, -1);

    world.SetKinematic(falling, true);
    world.SetGravityEnabled(falling, false);
    // The velocity is gone at the change itself, before a step is taken.
    EXPECT_EQ(world.Velocity(falling).y, 0);
    const Vector3 held = world.Position(falling);
    for (int i = 0; i < 120; ++i) {
        world.Step(kDt);
        ASSERT_EQ(world.Position(platform).x, 0.f);
        ASSERT_EQ(world.Position(platform).y, 0.f);
        ASSERT_EQ(world.Position(falling).y, held.y);
    }
    // Half the platform's height plus half the crate's, 0.75, with room for the engine's contact
    // skin.
    EXPECT_NEAR(world.Position(crate).y, 0.25f + 0.5f, 0.04f);  // resting on the platform

    // A kinematic body still moves by velocity.
    world.SetVelocity(falling, {1, 0});
    world.Step(kDt);
    // One step at a speed of 1 moves it by kDt from x = 8, where it has stayed since it was made.
    EXPECT_NEAR(world.Position(falling).x, 8 + kDt, 1e-5);
}

// ---------------------------------------------------------------------------------------------
// A fast body heading for a wall. Without a teleport it hits the wall; teleported past it, it
// does not sweep through the wall on the way.

struct TeleportCase {
    const char* name;
    bool teleport;
};

class Teleport : public PhysicsTest, public ::testing::WithParamInterface<TeleportCase> {};

TEST_P(Teleport, DoesNotSweepThroughWhatLiesBetween) {
    BodyId wallBody = Body(BodyType::Static, {5, 0});
    ShapeId wall = Box(wallBody, 0.2f, 10);
    BodyDef def;
    def.type = BodyType::Dynamic;
    def.position = {4, 0};
    def.gravity = false;
    def.bullet = true;
    BodyId b = world.CreateBody(def);
    ShapeId s = Box(b, 0.5f, 0.5f);
    // The wall spans x = 4.9 to 5.1 and one step would carry the centre from 4 to 6, clear of it
    // on the far side. Only a check along the path, not just at its end, finds the hit.
    world.SetVelocity(b, {120, 0});  // two metres a step

    // Done before the step, so the jump from 4 to 10 crosses the wall without any time passing.
    // The step then adds 2 metres at the kept velocity and ends at 12.
    if (GetParam().teleport) world.SetTransform(b, {10, 0}, 45);
    bool hit = false;
    auto events = Step();
    for (const auto& e : events) hit |= e.kind == K::CollisionBegin && About(e, wall, s);
    EXPECT_EQ(hit, !GetParam().teleport) << Describe(events);
    if (GetParam().teleport) {
        EXPECT_NEAR(world.Position(b).x, 12, 1e-3);  // the velocity was kept
        EXPECT_NEAR(world.AngleDegrees(b), 45, 1e-3);
    } else {
        // Stopped on the near side, short of the wall's centre.
        EXPECT_LT(world.Position(b).x, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, Teleport,
                         ::testing::Values(TeleportCase{"flies_into_the_wall", false},
                                           TeleportCase{"teleported_past_the_wall", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, AStaticTriggerTeleportedOntoASleepingBodyIsSensedAtTheNextStep) {
    ShapeId g = Ground();
    // The ground's top is at 0.5 and the box's half height is 0.5, so it starts 0.01 above rest
    // and soon falls asleep.
    BodyId box = Body(BodyType::Dynamic, {0, 1.01f});
    ShapeId s = Box(box, 1, 1);
    BodyId coinBody = Body(BodyType::Static, {6, 6});
    ShapeId coin = Box(coinBody, 0.5f, 0.5f, /*trigger=*/true);
    StepMany(90);
    // The whole test depends on this: an awake box would be sensed without being woken by the
    // teleport.
    ASSERT_FALSE(world.IsAwake(box));

    // Keeps only the events between the given shape and the box, in the order reported. Comparing
    // whole lists also catches a doubled event or an extra kind.
    auto kindsFor = [&](const std::vector<ContactEvent>& events, ShapeId x) {
        std::vector<K> kinds;
        for (const auto& e : events) {
            if (About(e, x, s)) kinds.push_back(e.kind);
        }
        return kinds;
    };
    world.SetTransform(coinBody, world.Position(box), 0);
    auto events = Step();
    EXPECT_EQ(kindsFor(events, coin), std::vector<K>{K::TriggerEnter}) << Describe(events);
    // Waking the box must not restart its contact with the ground: one stay, with no new begin.
    EXPECT_EQ(kindsFor(events, g), std::vector<K>{K::CollisionStay}) << Describe(events);
    EXPECT_EQ(kindsFor(Step(), coin), std::vector<K>{K::TriggerStay});

    // The box falls asleep again with the trigger over it, so the exit below is also reported for
    // a sleeping body.
    StepMany(60);
    ASSERT_FALSE(world.IsAwake(box));
    world.SetTransform(coinBody, {6, 6}, 0);
    EXPECT_EQ(kindsFor(Step(), coin), std::vector<K>{K::TriggerExit});
    // The exit is reported once and the pair is then forgotten.
    EXPECT_TRUE(kindsFor(Step(), coin).empty());
}

// The bodies a step lists as moved: every body whose pose the step changed is there, in the
// order the bodies were made, with the pose the world now gives; a body that slept through the
// step is left out. Played over bodies that fall asleep, are hit while asleep, are teleported
// while asleep, move kinematically, and are made, turned dynamic or destroyed mid-play.
TEST_F(PhysicsTest, AStepListsEveryBodyItMovedInTheOrderTheyWereMade) {
    Ground();
    // The pose as it was after the last step, or at creation for a new body. Comparing with it
    // shows whether a body has moved, independently of the list under test.
    struct Watched {
        BodyId id;
        Vector3 position;
        float angle;
    };
    std::vector<Watched> bodies;
    auto add = [&](BodyType type, Vector3 at, bool gravity = true) {
        BodyId id = Body(type, at, gravity);
        Box(id, 1, 1);
        bodies.push_back({id, world.Position(id), world.AngleDegrees(id)});
        return id;
    };
    const BodyId sleeper = add(BodyType::Dynamic, {0, 1.01f});
    const BodyId teleported = add(BodyType::Dynamic, {-5, 1.01f});
    const BodyId platform = add(BodyType::Kinematic, {-8, 3}, false);
    world.SetVelocity(platform, {0.5f, 0});
    BodyId turned = kNoId;

    // Counters that prove the play reached each situation. Without them the checks in the loop
    // could pass because nothing ever slept or woke.
    int leftOut = 0, asleepAndListed = 0, sleeperListedAfterTheDrop = 0;
    for (int step = 0; step < 400; ++step) {
        // Checked just before the event that disturbs each body, so the wake-up is known to come
        // from that event.
        if (step == 150 || step == 160) {
            ASSERT_FALSE(world.IsAwake(step == 150 ? sleeper : teleported)) << step;  // asleep until then
        }
        if (step == 150) add(BodyType::Dynamic, {0.4f, 4});  // lands on the sleeper
        // The teleport comes after the last recorded pose, so the next step must list the body
        // even if the step itself hardly moves it.
        if (step == 160) world.SetTransform(teleported, {-3, 1.01f}, 30);
        if (step == 170) {
            turned = add(BodyType::Static, {5, 3});
            // Made static and turned dynamic before its first step. It has to be listed from then
            // on, in its place by creation.
            world.SetBodyType(turned, BodyType::Dynamic);
        }
        if (step == 300) {
            world.DestroyBody(platform);
            // The platform was the third body added and none before it is removed, so it is at
            // index 2. It has to leave the list together with its destruction, as the loop below
            // asks the world about every entry.
            bodies.erase(bodies.begin() + 2);
        }
        world.Step(kDt);
        const auto moved = world.MovedBodies();
        // Ids stand for the order of creation here. Strictly rising ids also rule out a body
        // listed twice.
        for (std::size_t i = 1; i < moved.size(); ++i) ASSERT_LT(moved[i - 1].body, moved[i].body) << step;
        for (Watched& b : bodies) {
            const Vector3 p = world.Position(b.id);
            const float a = world.AngleDegrees(b.id);
            const auto it = std::find_if(moved.begin(), moved.end(), [&](const BodyPose& m) { return m.body == b.id; });
            if (it == moved.end()) {
                ++leftOut;
                // Exact, since a body that was left out must not have moved at all. The reverse is
                // not demanded: a listed body may have kept its pose.
                EXPECT_TRUE(p.x == b.position.x && p.y == b.position.y && a == b.angle)
                    << "body " << b.id << " moved in step " << step << " but is not listed";
            } else {
                EXPECT_EQ(it->position.x, p.x) << step;
                EXPECT_EQ(it->position.y, p.y) << step;
                EXPECT_EQ(it->angleDegrees, a) << step;
                EXPECT_EQ(it->user, world.BodyUser(b.id));
                if (!world.IsAwake(b.id)) ++asleepAndListed;  // fell asleep in this step
            }
            // Updated for listed and unlisted bodies alike, so the next step is measured on its
            // own.
            b.position = p;
            b.angle = a;
        }
        for (const BodyPose& m : moved) {
            // Walks the list itself rather than the watched bodies, so it also covers the ground,
            // which is not watched.
            EXPECT_NE(world.Type(m.body), BodyType::Static);
            // The box is dropped at step 150 and needs time to land, so the count starts after
            // that step.
            if (m.body == sleeper && step > 150) ++sleeperListedAfterTheDrop;
        }
    }
    // The play above did what it is for: bodies slept, were left out, woke and fell asleep again.
    EXPECT_GT(leftOut, 0);
    EXPECT_GT(asleepAndListed, 0);
    EXPECT_GT(sleeperListedAfterTheDrop, 0);  // woken by the box landing on it
    // It started at a height of 3, so being lower shows that the change to dynamic took effect.
    EXPECT_LT(world.Position(turned).y, 3);
}

// A teleported static shape wakes the bodies it lands on, also those that became able to move
// after an earlier teleport had been looked at (made later, or turned from static to dynamic) and
// those that have fallen somewhere else since.
TEST_F(PhysicsTest, ATeleportedTriggerWakesABodyMadeOrTurnedDynamicOrMovedAfterAnEarlierTeleport) {
    Ground();
    BodyId fallen = Body(BodyType::Dynamic, {5, 3});
    ShapeId fallenShape = Box(fallen, 1, 1);
    BodyId coinBody = Body(BodyType::Static, {6, 6});
    ShapeId coin = Box(coinBody, 0.5f, 0.5f, /*trigger=*/true);
    world.SetTransform(coinBody, {7, 6}, 0);  // looked at before the others could wake
    Step();
    BodyId made = Body(BodyType::Dynamic, {0, 1.01f});
    ShapeId madeShape = Box(made, 1, 1);
    // Starts static, so at the first teleport there was nothing here that could wake, and none of
    // this body existed yet.
    BodyId turned = Body(BodyType::Static, {-6, 1.01f});
    ShapeId turnedShape = Box(turned, 1, 1);
    world.SetBodyType(turned, BodyType::Dynamic);
    world.SetTransform(coinBody, {6, 6}, 0);  // looked at again while one body is high up
    // Long enough for all three to settle and fall asleep, including the one dropped from a height
    // of 3.
    StepMany(150);
    const std::pair<BodyId, ShapeId> bodies[] = {{made, madeShape}, {turned, turnedShape}, {fallen, fallenShape}};
    for (auto [body, shape] : bodies) {
        SCOPED_TRACE(body == made ? "made later" : body == turned ? "turned dynamic" : "fallen since");
        // Each body must be asleep at its own turn, after the trigger has already visited the ones
        // before it.
        ASSERT_FALSE(world.IsAwake(body));
        world.SetTransform(coinBody, world.Position(body), 0);
        bool sensed = false;
        for (const auto& e : Step()) sensed |= About(e, coin, shape) && e.kind == K::TriggerEnter;
        EXPECT_TRUE(sensed);
        // Parked away from every body, so the next visit begins a new contact; the steps that
        // follow let the woken body fall asleep again.
        world.SetTransform(coinBody, {6, 6}, 0);
        StepMany(60);
    }
    EXPECT_NEAR(world.Position(fallen).y, 1, 0.05f);  // it did fall to the ground
}

// A static trigger teleported over sleeping bodies wakes those on layers it meets, which sense
// it at the next step, and leaves asleep those it cannot touch, also after a layer of either
// changed since the last teleport.
TEST_F(PhysicsTest, ATeleportedTriggerWakesOnlyTheBodiesItsLayerMeets) {
    Ground();
    CollisionMatrix m;
    // The pair counts in both orders: the last case has the trigger on layer 2 and the box on
    // layer 3, and it must not wake either.
    m.Set(3, 2, false);  // the trigger's layer 3 meets layer 1, not layer 2
    world.SetCollisionMatrix(m);
    BodyId coinBody = Body(BodyType::Static, {6, 6});
    ShapeId coin = Box(coinBody, 3, 0.5f, /*trigger=*/true, 3);
    struct Case {
        const char* name;
        int layer;
        int coinLayer;  // the trigger is moved to this layer first
        bool wakes;
    };
    for (const Case& c : {Case{"a layer it meets", 1, 3, true}, Case{"a layer it cannot touch", 2, 3, false},
                          Case{"the trigger moved to a layer it meets", 2, 1, true},
                          Case{"the trigger moved to a layer it cannot touch", 3, 2, false}}) {
        SCOPED_TRACE(c.name);
        // Undoes the layer left by the case before. The trigger is parked with layer 3 before the
        // box exists, so its later layer change has to be noticed by the second teleport.
        world.SetShapeLayer(coin, 3);
        world.SetTransform(coinBody, {6, 6}, 0);
        BodyId box = Body(BodyType::Dynamic, {0, 1.01f});
        ShapeId shape = Box(box, 1, 1, false, c.layer);
        StepMany(90);
        ASSERT_FALSE(world.IsAwake(box));
        world.SetShapeLayer(coin, c.coinLayer);
        // The trigger is 0.5 high and covers 0.95 to 1.45, inside the box's 0.5 to 1.5, so the
        // layers alone decide whether they meet.
        world.SetTransform(coinBody, {0, 1.2f}, 0);
        // Asked before the step: waking is the teleport's own work, and sensing follows at the
        // next step.
        EXPECT_EQ(world.IsAwake(box), c.wakes);
        bool sensed = false;
        for (const auto& e : Step()) sensed |= About(e, coin, shape) && e.kind == K::TriggerEnter;
        EXPECT_EQ(sensed, c.wakes);
        world.DestroyBody(box);
        // A step with the box already gone, so whatever its end leaves to report falls here and
        // not in the next case.
        Step();
    }
}

// ---------------------------------------------------------------------------------------------
// Every shape kind dropped on the ground comes to rest with its lowest point on the ground's
// top (y = 0.5), give or take the engine's contact skin.

struct RestCase {
    const char* name;
    ShapeDef shape;
    // The ground's top at 0.5 plus the distance from the body's origin down to the shape's lowest
    // point.
    float restY;  // body origin height when resting
};

class ShapesRest : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(ShapesRest, OnTheGroundAtTheirOwnHeight) {
    Ground();
    BodyId b = Body(BodyType::Dynamic, {0, 3}, true, 2);
    ShapeId s = world.AddShape(b, GetParam().shape);
    ASSERT_NE(s, kNoId);
    // Waits for the landing first, so that the settling time below is counted from the touch and
    // not from the drop.
    StepUntil(K::CollisionBegin);
    StepMany(120);
    EXPECT_NEAR(world.Position(b).y, GetParam().restY, 0.03f);
    EXPECT_NEAR(world.Position(b).x, 0, 0.05f);
    auto events = Step();
    // One event for the pair of shapes, even where a flat side touches the ground at more than one
    // point, and still reported once the body has come to rest.
    ASSERT_EQ(events.size(), 1u) << Describe(events);
    EXPECT_EQ(events[0].kind, K::CollisionStay);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShapesRest,
    ::testing::Values(
        RestCase{"box", BoxDef(1, 1), 1.0f},
        RestCase{"wide_box", BoxDef(3, 0.4f), 0.7f},
        RestCase{"circle", CircleDef(0.5f), 1.0f},
        RestCase{"upright_capsule", CapsuleDef(0.5f, 1.5f), 1.25f},
        RestCase{"lying_capsule", CapsuleDef(0.5f, 2, 90), 0.75f},
        RestCase{"round_capsule", CapsuleDef(0.6f, 0.6f), 0.8f},
        RestCase{"triangle", PolygonDef({{-1, -0.5f}, {1, -0.5f}, {0, 0.5f}}), 1.0f},
        RestCase{"offset_square", PolygonDef({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {-0.5f, -0.5f}),
                 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Bad input: refused with an error that names what was wrong, and nothing stored is lost.

struct BadInputCase {
    const char* name;
    const char* fragment;  // expected in the logged error
    // Gets the world with one valid body and one valid shape on it. What the call returns is
    // checked inside, and the test then checks that the body and shape are as before.
    std::function<void(PhysicsWorld&, BodyId, ShapeId)> call;
};

class BadInput : public PhysicsTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(BadInput, IsRefusedWithAClearErrorAndChangesNothing) {
    // Position, mass and layer are values that would be noticed if a refused call reset them.
    BodyId b = Body(BodyType::Dynamic, {1, 2}, true, 3);
    ShapeId s = Box(b, 1, 1, false, 4);
    // Made after the setup, so the lines it holds come from the call under test.
    LogCapture log;
    GetParam().call(world, b, s);
    EXPECT_TRUE(log.Has(GetParam().fragment)) << (log.lines.empty() ? "nothing logged" : log.lines[0]);
    // A refused creation must not leave a half-made body or shape behind, so both counts stay at
    // the one made above.
    EXPECT_EQ(world.BodyCount(), 1);
    EXPECT_EQ(world.ShapeCount(), 1);
    EXPECT_EQ(world.Mass(b), 3);
    EXPECT_EQ(world.ShapeLayer(s), 4);
    EXPECT_EQ(world.Position(b).x, 1);
    EXPECT_EQ(world.Position(b).y, 2);
    EXPECT_EQ(world.Type(b), BodyType::Dynamic);
}

// Ordered comparisons with NaN are all false, so a test such as "beyond the limit" lets it
// through. It needs a check of its own.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Table, BadInput,
    ::testing::Values(
        BadInputCase{"zero_mass", "mass 0 must be above 0",
                     [](PhysicsWorld& w, BodyId, ShapeId) {
                         BodyDef d;
                         // Refused although the type is left at its default, so the mass is
                         // checked whatever the type.
                         d.mass = 0;
                         EXPECT_EQ(w.CreateBody(d), kNoId);
                     }},
        BadInputCase{"position_not_finite", "is not finite",
                     [](PhysicsWorld& w, BodyId, ShapeId) {
                         BodyDef d;
                         d.position = {kNan, 0};
                         EXPECT_EQ(w.CreateBody(d), kNoId);
                     }},
        BadInputCase{"negative_damping", "damping",
                     [](PhysicsWorld& w, BodyId, ShapeId) {
                         BodyDef d;
                         d.linearDamping = -1;
                         EXPECT_EQ(w.CreateBody(d), kNoId);
                     }},
        BadInputCase{"shape_on_unknown_body", "AddShape: no body with id 999",
                     [](PhysicsWorld& w, BodyId, ShapeId) {
                         // Only one body exists at this point, so 999 cannot be its id.
                         EXPECT_EQ(w.AddShape(999, BoxDef(1, 1)), kNoId);
                     }},
        BadInputCase{"flat_box", "box size",
                     [](PhysicsWorld& w, BodyId b, ShapeId) {
                         EXPECT_EQ(w.AddShape(b, BoxDef(1, 0)), kNoId);
                     }},
        BadInputCase{"zero_circle", "circle radius 0",
                     [](PhysicsWorld& w, BodyId b, ShapeId) {
                         EXPECT_EQ(w.AddShape(b, CircleDef(0)), kNoId);
                     }},
        BadInputCase{"squat_capsule", "capsule size",
                     [](PhysicsWorld& w, BodyId b, ShapeId) {
                         // The ends are half circles across the width of 1, which do not fit into
                         // a height of 0.5.
                         EXPECT_EQ(w.AddShape(b, CapsuleDef(1, 0.5f)), kNoId);
                     }},
        BadInputCase{"two_point_polygon", "needs 3..8 points, not 2",
                     [](PhysicsWorld& w, BodyId b, ShapeId) {
                         EXPECT_EQ(w.AddShape(b, PolygonDef({{0, 0}, {1, 0}})), kNoId);
                     }},
        BadInputCase{"nine_point_polygon", "not 9",
                     [](PhysicsWorld& w, BodyId b, ShapeId) {
                         std::vector<Vector3> p;
                         for (int i = 0; i < 9; ++i) {
                             // Steps of 0.7 radians reach 8 * 0.7 = 5.6, short of a full turn of
                             // 6.28, so the points form a proper convex outline and only their
                             // number is wrong.
                             p.push_back({std::cos(i * 0.7f), std::sin(i * 0.7f)});
                         }
                         EXPECT_EQ(w.AddShape(b, PolygonDef(p)), kNoId);
                     }},
        BadInputCase{"concave_polygon", "not convex: point 4",
                     [](PhysicsWorld& w, BodyId b, ShapeId) {
                         // The fifth point, number 4 counted from zero, lies at 1.5 below the top
                         // edge at 2 and dents the outline.
                         EXPECT_EQ(w.AddShape(b, PolygonDef({{0, 0}, {2, 0}, {2, 2}, {0, 2},
                                                             {1, 1.5f}})),
                                   kNoId);
                     }},
        BadInputCase{"collinear_polygon", "no usable area",
                     [](PhysicsWorld& w, BodyId b, ShapeId) {
                         // All three lie on one line, so the number of points is fine but they
                         // enclose nothing.
                         EXPECT_EQ(w.AddShape(b, PolygonDef({{0, 0}, {1, 1}, {2, 2}})), kNoId);
                     }},
        BadInputCase{"layer_32", "layer 32 is outside 0..31",
                     [](PhysicsWorld& w, BodyId b, ShapeId) {
                         ShapeDef d = BoxDef(1, 1);
                         // One past the last layer: with 0 to 31 each layer has its own bit in a
                         // 32-bit mask such as the one OverlapCircle takes.
                         d.layer = 32;
                         EXPECT_EQ(w.AddShape(b, d), kNoId);
                     }},
        BadInputCase{"set_layer_negative", "layer -1 is outside",
                     [](PhysicsWorld& w, BodyId, ShapeId s) { w.SetShapeLayer(s, -1); }},
        BadInputCase{"set_mass_negative", "mass -2 must be above 0",
                     [](PhysicsWorld& w, BodyId b, ShapeId) { w.SetMass(b, -2); }},
        BadInputCase{"teleport_not_finite", "SetTransform",
                     [](PhysicsWorld& w, BodyId b, ShapeId) { w.SetTransform(b, {kNan, 0}, 0); }},
        BadInputCase{"negative_step", "time step -1",
                     [](PhysicsWorld& w, BodyId, ShapeId) {
                         w.Step(-1);
                         // A refused step must not leave events that a caller would take for new
                         // ones.
                         EXPECT_TRUE(w.Events().empty());
                     }},
        BadInputCase{"overlap_without_radius", "radius 0",
                     [](PhysicsWorld& w, BodyId, ShapeId) {
                         ShapeId out[2];
                         EXPECT_EQ(w.OverlapCircle({}, 0, ~0u, out, 2), 0);
                     }},
        BadInputCase{"overlap_without_room", "no room for results",
                     [](PhysicsWorld& w, BodyId, ShapeId) {
                         // The count claims room for three but there is no buffer, so the pointer
                         // has to be checked as well as the count.
                         EXPECT_EQ(w.OverlapCircle({}, 1, ~0u, nullptr, 3), 0);
                     }},
        BadInputCase{"unknown_body_query", "Position: no body with id 77",
                     [](PhysicsWorld& w, BodyId, ShapeId) {
                         // After the error is logged the query still returns a usable value, a
                         // position of zero.
                         EXPECT_EQ(w.Position(77).x, 0);
                     }},
        BadInputCase{"destroy_twice", "DestroyBody: no body with id 42",
                     [](PhysicsWorld& w, BodyId, ShapeId) { w.DestroyBody(42); }},
        BadInputCase{"remove_unknown_shape", "RemoveShape: no shape with id 55",
                     [](PhysicsWorld& w, BodyId, ShapeId) { w.RemoveShape(55); }},
        // Values the engine would overflow on (and abort): refused before it sees them.
        BadInputCase{"position_beyond_reach", "beyond 1e+07",
                     [](PhysicsWorld& w, BodyId, ShapeId) {
                         BodyDef d;
                         // 1e38 still fits in a float and is finite, so the check for finite
                         // values passes it and only the limit on distance stops it.
                         d.position = {1e38f, 0};
                         EXPECT_EQ(w.CreateBody(d), kNoId);
                     }},
        BadInputCase{"teleport_beyond_reach", "beyond 1e+07",
                     [](PhysicsWorld& w, BodyId b, ShapeId) { w.SetTransform(b, {0, -3e38f}, 0); }},
        BadInputCase{"turn_beyond_reach", "SetTransform",
                     [](PhysicsWorld& w, BodyId b, ShapeId) { w.SetTransform(b, {1, 2}, 1e30f); }},
        BadInputCase{"huge_box", "box size (1e+20, 1)",
                     [](PhysicsWorld& w, BodyId b, ShapeId) { EXPECT_EQ(w.AddShape(b, BoxDef(1e20f, 1)), kNoId); }},
        BadInputCase{"huge_circle", "circle radius 1e+30",
                     [](PhysicsWorld& w, BodyId b, ShapeId) { EXPECT_EQ(w.AddShape(b, CircleDef(1e30f)), kNoId); }},
        BadInputCase{"tiny_circle", "circle radius 1e-30",
                     [](PhysicsWorld& w, BodyId b, ShapeId) { EXPECT_EQ(w.AddShape(b, CircleDef(1e-30f)), kNoId); }},
        BadInputCase{"huge_capsule", "capsule size",
                     [](PhysicsWorld& w, BodyId b, ShapeId) { EXPECT_EQ(w.AddShape(b, CapsuleDef(1, 3e38f)), kNoId); }},
        BadInputCase{"far_polygon_point", "polygon point 2",
                     [](PhysicsWorld& w, BodyId b, ShapeId) {
                         // Points are counted from zero, so the error names the third one.
                         EXPECT_EQ(w.AddShape(b, PolygonDef({{0, 0}, {1, 0}, {0, 1e30f}})), kNoId);
                     }},
        BadInputCase{"huge_mass", "mass 1e+30",
                     [](PhysicsWorld& w, BodyId b, ShapeId) { w.SetMass(b, 1e30f); }},
        BadInputCase{"huge_velocity", "SetVelocity",
                     [](PhysicsWorld& w, BodyId b, ShapeId) { w.SetVelocity(b, {3e38f, 0}); }},
        BadInputCase{"huge_impulse", "AddImpulse",
                     [](PhysicsWorld& w, BodyId b, ShapeId) { w.AddImpulse(b, {0, -1e30f}); }},
        BadInputCase{"impulse_on_static", "only dynamic bodies take impulses",
                     [](PhysicsWorld& w, BodyId, ShapeId) {
                         // A default body is not dynamic, which is all this case needs. It is
                         // destroyed again before the call ends, as the test expects to find one
                         // body afterwards.
                         BodyId st = w.CreateBody(BodyDef{});
                         w.AddImpulse(st, {1, 0});
                         w.DestroyBody(st);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, KeepsUserPointersTypesAndTheReuseFlag) {
    // Only the addresses matter: the world hands the pointers back as it got them, and the test
    // compares them without reading the values.
    int bodyTag = 0, shapeTag = 0;
    BodyDef def;
    def.type = BodyType::Kinematic;
    def.user = &bodyTag;
    BodyId b = world.CreateBody(def);
    ShapeDef sd = BoxDef(1, 1);
    sd.user = &shapeTag;
    ShapeId s = world.AddShape(b, sd);
    EXPECT_EQ(world.BodyUser(b), &bodyTag);
    EXPECT_EQ(world.ShapeUser(s), &shapeTag);
    EXPECT_EQ(world.ShapeBody(s), b);
    EXPECT_TRUE(world.IsKinematic(b));
    // Changing the type must also change what IsKinematic answers, so the two cannot disagree.
    world.SetBodyType(b, BodyType::Static);
    EXPECT_EQ(world.Type(b), BodyType::Static);
    EXPECT_FALSE(world.IsKinematic(b));

    // Off by default. Only the setting itself is checked here, not its effect on the events.
    EXPECT_FALSE(world.ReuseCollisionCallbacks());
    world.SetReuseCollisionCallbacks(true);
    EXPECT_TRUE(world.ReuseCollisionCallbacks());
    world.SetReuseCollisionCallbacks(false);
    EXPECT_FALSE(world.ReuseCollisionCallbacks());
}

}  // namespace
}  // namespace sf::test
