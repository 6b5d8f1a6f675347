// Contact events: triggers and collisions beginning, staying and ending, their order, their
// normals, layer filtering, and what happens when shapes die or bodies switch off.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "physics_test_world.hpp"

namespace sf::test {
namespace {

using K = ContactEventKind;

// ---------------------------------------------------------------------------------------------
// A small mover is teleported step by step along a line through a 2x2 box at the origin. The
// expected script has one letter per step: '.' no event, 'E' enter, 'S' stay, 'X' exit.

struct PathCase {
    const char* name;
    BodyType moverType;
    bool boxIsTrigger;
    bool moverIsTrigger;
    const char* expected;
};

class TriggerPath : public PhysicsTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(TriggerPath, EnterStayExitFollowTheOverlap) {
    const PathCase& c = GetParam();
    BodyId boxBody = Body(BodyType::Static, {0, 5});
    ShapeId box = Box(boxBody, 2, 2, c.boxIsTrigger);
    BodyId mover = Body(c.moverType, {-9, 5}, /*gravity=*/false);
    ShapeId moverShape = Box(mover, 0.5f, 0.5f, c.moverIsTrigger);

    // The box spans x -1..1 and the mover is 0.5 wide, so they overlap while |x| < 1.25.
    const float xs[] = {-5, -3, -1.2f, 0, 1.0f, 3, 5, -0.5f, 7, 9};
    const std::string expected = c.expected;
    ASSERT_EQ(expected.size(), std::size(xs));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        world.SetTransform(mover, {xs[i], 5}, 0);
        auto events = Step();
        SCOPED_TRACE("step " + std::to_string(i) + " at x = " + std::to_string(xs[i]) + ": " +
                     Describe(events));
        if (expected[i] == '.') {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        const K want = expected[i] == 'E' ? K::TriggerEnter
                       : expected[i] == 'S' ? K::TriggerStay
                                            : K::TriggerExit;
        EXPECT_EQ(events[0].kind, want);
        EXPECT_EQ(events[0].a, std::min(box, moverShape));
        EXPECT_EQ(events[0].b, std::max(box, moverShape));
        EXPECT_EQ(events[0].pointCount, 0);
        // A trigger pair never pushes: the mover is exactly where it was put.
        EXPECT_FLOAT_EQ(world.Position(mover).x, xs[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerPath,
    ::testing::Values(
        PathCase{"static_trigger_dynamic_solid", BodyType::Dynamic, true, false, "..ESSX.EX."},
        PathCase{"static_solid_dynamic_trigger", BodyType::Dynamic, false, true, "..ESSX.EX."},
        PathCase{"both_triggers", BodyType::Dynamic, true, true, "..ESSX.EX."},
        // Without a dynamic body there is no contact at all, triggers included.
        PathCase{"kinematic_mover_senses_nothing", BodyType::Kinematic, true, false,
                 ".........."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, OneStepListsEveryKindInOrderAndPairsInTheOrderTheyBegan) {
    BodyId triggerBody = Body(BodyType::Static, {0, 10});
    ShapeId t = Box(triggerBody, 4, 4, /*trigger=*/true);  // x -2..2, y 8..12
    ShapeId g = Ground();
    auto mover = [&](Vector3 at) {
        BodyId b = Body(BodyType::Dynamic, at, /*gravity=*/false);
        return std::pair{b, Box(b, 0.5f, 0.5f)};
    };
    auto [d1, s1] = mover({-20, 10});  // enters second, yet has the smallest id
    auto [d2, s2] = mover({0.5f, 10});  // inside from the start; leaves in the checked step
    auto [d3, s3] = mover({20, 10});   // enters in the checked step
    auto [d4, s4] = mover({-0.5f, 10});  // inside from the start
    auto crate = [&](Vector3 at, bool gravity) {
        BodyId b = Body(BodyType::Dynamic, at, gravity);
        return std::pair{b, Box(b, 1, 1)};
    };
    auto [ba, sa] = crate({-5, 1.01f}, true);  // resting on the ground
    auto [bb, sb] = crate({5, 1.01f}, true);   // resting; lifted off in the checked step
    auto [bc, sc] = crate({0, 30}, false);     // set down in the checked step

    Step();
    world.SetTransform(d1, {0, 11.2f}, 0);
    StepMany(20);

    world.SetTransform(d2, {20, 20}, 0);
    world.SetTransform(d3, {0, 8.8f}, 0);
    world.SetTransform(bb, {5, 30}, 0);
    world.SetVelocity(bb, {});
    world.SetGravityEnabled(bb, false);
    world.SetTransform(bc, {0, 1.01f}, 0);
    auto events = Step();
    SCOPED_TRACE(Describe(events));

    struct Want {
        K kind;
        ShapeId x, y;
    };
    const Want want[] = {
        {K::TriggerEnter, t, s3},   {K::TriggerStay, t, s4},    {K::TriggerStay, t, s1},
        {K::TriggerExit, t, s2},    {K::CollisionBegin, g, sc}, {K::CollisionStay, g, sa},
        {K::CollisionEnd, g, sb},
    };
    ASSERT_EQ(events.size(), std::size(want));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, want[i].kind) << "event " << i;
        EXPECT_TRUE(About(events[i], want[i].x, want[i].y)) << "event " << i;
        EXPECT_LT(events[i].a, events[i].b) << "event " << i;
    }
    (void)d4;
    (void)ba;
}

// ---------------------------------------------------------------------------------------------
// A box dropped on the ground: Begin once, Stay every step after (also once it sleeps), End
// once when lifted off. The normal points from a to b, so its sign depends on which shape is
// older.

struct DropCase {
    const char* name;
    bool groundFirst;
};

class BoxDrop : public PhysicsTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(BoxDrop, BeginStayEndWithTheNormalFromAToB) {
    ShapeId g = kNoId, s = kNoId;
    BodyId box = kNoId;
    if (GetParam().groundFirst) g = Ground();
    box = Body(BodyType::Dynamic, {0, 3});
    s = Box(box, 1, 1);
    if (!GetParam().groundFirst) g = Ground();
    const float up = (std::min(g, s) == g) ? 1.f : -1.f;  // the normal's y: from a toward b

    auto checkPoints = [&](const ContactEvent& e) {
        ASSERT_GE(e.pointCount, 1);
        ASSERT_LE(e.pointCount, 2);
        for (int i = 0; i < e.pointCount; ++i) {
            EXPECT_NEAR(e.points[i].normal.x, 0, 1e-3);
            EXPECT_NEAR(e.points[i].normal.y, up, 1e-3);
            EXPECT_NEAR(e.points[i].point.y, 0.5f, 0.05f);
            EXPECT_LT(e.points[i].separation, 0.05f);
        }
    };

    auto begin = StepUntil(K::CollisionBegin);
    ASSERT_EQ(begin.size(), 1u) << Describe(begin);
    EXPECT_TRUE(About(begin[0], g, s));
    EXPECT_EQ(begin[0].a, std::min(g, s));
    checkPoints(begin[0]);

    // Long enough for the box to settle and fall asleep: the stays must keep coming.
    for (int i = 0; i < 120; ++i) {
        auto events = Step();
        ASSERT_EQ(events.size(), 1u) << "step " << i << ": " << Describe(events);
        EXPECT_EQ(events[0].kind, K::CollisionStay);
        EXPECT_TRUE(About(events[0], g, s));
        checkPoints(events[0]);
    }
    EXPECT_FALSE(world.IsAwake(box));
    EXPECT_EQ(Step().back().pointCount, 2);  // resting flat
    EXPECT_NEAR(world.Position(box).y, 1.0f, 0.03f);

    world.SetTransform(box, {0, 10}, 0);
    auto end = Step();
    ASSERT_EQ(end.size(), 1u) << Describe(end);
    EXPECT_EQ(end[0].kind, K::CollisionEnd);
    EXPECT_TRUE(About(end[0], g, s));
    EXPECT_EQ(end[0].bodyA == box || end[0].bodyB == box, true);
    checkPoints(end[0]);  // the last points it had
    EXPECT_TRUE(Step().empty());
}

INSTANTIATE_TEST_SUITE_P(CreationOrder, BoxDrop,
                         ::testing::Values(DropCase{"ground_older", true},
                                           DropCase{"box_older", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

struct FilterCase {
    const char* name;
    int boxLayer, groundLayer;
    bool groundIsTrigger;
    void (*edit)(CollisionMatrix&);
    bool collides;
};

class LayerFilter : public PhysicsTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(LayerFilter, TheMatrixDecidesWhichPairsMeet) {
    const FilterCase& c = GetParam();
    CollisionMatrix m;
    if (c.edit) c.edit(m);
    world.SetCollisionMatrix(m);
    groundBody = Body(BodyType::Static, {0, 0});
    Box(groundBody, 20, 1, c.groundIsTrigger, c.groundLayer);
    BodyId box = Body(BodyType::Dynamic, {0, 2});
    Box(box, 1, 1, false, c.boxLayer);

    int events = 0;
    for (int i = 0; i < 90; ++i) events += static_cast<int>(Step().size());
    if (c.collides) {
        EXPECT_GT(events, 0);
    } else {
        EXPECT_EQ(events, 0);
    }
    // Only a solid pair that the matrix allows holds the box up.
    const bool heldUp = c.collides && !c.groundIsTrigger;
    EXPECT_EQ(world.Position(box).y > 0.9f, heldUp) << "y = " << world.Position(box).y;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, LayerFilter,
    ::testing::Values(
        FilterCase{"default_matrix", 0, 0, false, nullptr, true},
        FilterCase{"pair_switched_off", 3, 5, false,
                   [](CollisionMatrix& m) { m.Set(3, 5, false); }, false},
        FilterCase{"switched_off_the_other_way_round", 5, 3, false,
                   [](CollisionMatrix& m) { m.Set(3, 5, false); }, false},
        FilterCase{"another_pair_switched_off", 3, 5, false,
                   [](CollisionMatrix& m) { m.Set(3, 4, false); }, true},
        FilterCase{"highest_layer_with_itself", 31, 31, false,
                   [](CollisionMatrix& m) { m.Set(31, 31, false); }, false},
        FilterCase{"only_one_pair_on", 0, 31, false,
                   [](CollisionMatrix& m) {
                       m.SetAll(false);
                       m.Set(31, 0, true);
                   },
                   true},
        FilterCase{"trigger_pair_switched_off", 2, 7, true,
                   [](CollisionMatrix& m) { m.Set(7, 2, false); }, false},
        FilterCase{"trigger_pair_allowed", 2, 7, true, nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CollisionMatrixTest, SymmetricWithNamedLayersAndRefusesLayersOutOfRange) {
    CollisionMatrix m;
    for (int a = 0; a < CollisionMatrix::kLayerCount; ++a) EXPECT_EQ(m.Mask(a), ~0u);
    m.Set(4, 9, false);
    EXPECT_FALSE(m.Collides(4, 9));
    EXPECT_FALSE(m.Collides(9, 4));
    EXPECT_TRUE(m.Collides(4, 4));
    EXPECT_EQ(m.Mask(4), ~(1u << 9));
    m.Set(9, 4, true);
    EXPECT_TRUE(m.Collides(4, 9));

    EXPECT_EQ(m.Name(0), "Default");
    m.SetName(12, "Feet");
    EXPECT_EQ(m.Find("Feet"), 12);
    EXPECT_EQ(m.Find("Nothing"), -1);

    LogCapture log;
    CollisionMatrix before = m;
    m.Set(32, 1, false);
    m.Set(1, -1, false);
    m.SetName(40, "x");
    EXPECT_TRUE(log.Has("layer 32 is outside 0..31"));
    EXPECT_TRUE(log.Has("layer -1 is outside"));
    EXPECT_TRUE(log.Has("layer 40 is outside"));
    for (int a = 0; a < CollisionMatrix::kLayerCount; ++a) EXPECT_EQ(m.Mask(a), before.Mask(a));
    EXPECT_FALSE(m.Collides(32, 1));
    EXPECT_EQ(m.Mask(-3), 0u);
    EXPECT_EQ(m.Name(99), "");
}

// ---------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, ChangingTheMatrixOrALayerRefiltersTouchingAndSleepingPairs) {
    ShapeId g = Ground();
    BodyId box = Body(BodyType::Dynamic, {0, 1.01f});
    ShapeId s = Box(box, 1, 1);
    StepUntil(K::CollisionBegin);
    world.SetGravityEnabled(box, false);  // stays where it is when the ground stops holding it
    StepMany(5);

    auto only = [&](K kind) {
        auto events = Step();
        ASSERT_EQ(events.size(), 1u) << Describe(events);
        EXPECT_EQ(events[0].kind, kind);
        EXPECT_TRUE(About(events[0], g, s));
    };

    CollisionMatrix m;
    m.Set(0, 3, false);
    world.SetCollisionMatrix(m);
    only(K::CollisionStay);  // 0-0 still collides

    world.SetShapeLayer(s, 3);
    EXPECT_EQ(world.ShapeLayer(s), 3);
    only(K::CollisionEnd);
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(Step().empty());
    ASSERT_FALSE(world.IsAwake(box));  // the next change must reach a sleeping body

    world.SetShapeLayer(s, 0);
    only(K::CollisionBegin);
    only(K::CollisionStay);

    m.Set(0, 0, false);
    world.SetCollisionMatrix(m);
    only(K::CollisionEnd);
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(Step().empty());
    ASSERT_FALSE(world.IsAwake(box));

    m.Set(0, 0, true);
    world.SetCollisionMatrix(m);
    only(K::CollisionBegin);
}

TEST_F(PhysicsTest, TurningASolidShapeIntoATriggerSwitchesThePairsKind) {
    ShapeId g = Ground();
    BodyId box = Body(BodyType::Dynamic, {0, 1.01f});
    ShapeId s = Box(box, 1, 1);
    StepUntil(K::CollisionBegin);
    StepMany(3);

    world.SetShapeTrigger(g, true);
    EXPECT_TRUE(world.IsTrigger(g));
    auto events = Step();
    ASSERT_EQ(events.size(), 2u) << Describe(events);
    EXPECT_EQ(events[0].kind, K::TriggerEnter);
    EXPECT_EQ(events[1].kind, K::CollisionEnd);
    EXPECT_TRUE(About(events[0], g, s));
    EXPECT_TRUE(About(events[1], g, s));

    // The ground no longer holds the box: it falls through and leaves the trigger.
    auto exit = StepUntil(K::TriggerExit);
    EXPECT_LT(world.Position(box).y, 0);
    for (const auto& e : exit) EXPECT_NE(e.kind, K::CollisionBegin);
}

TEST_F(PhysicsTest, SwitchingKinematicAndDynamicKeepsTouchingPairsAsStay) {
    BodyId platform = Body(BodyType::Kinematic, {0, 0}, /*gravity=*/false);
    ShapeId p = Box(platform, 4, 0.5f);
    BodyId box = Body(BodyType::Dynamic, {0, 0.78f});
    ShapeId s = Box(box, 1, 1);
    StepUntil(K::CollisionBegin);
    StepMany(3);

    for (bool kinematic : {false, true, false}) {
        world.SetKinematic(platform, kinematic);
        EXPECT_EQ(world.IsKinematic(platform), kinematic);
        auto events = Step();
        ASSERT_EQ(events.size(), 1u) << "kinematic " << kinematic << ": " << Describe(events);
        EXPECT_EQ(events[0].kind, K::CollisionStay);
        EXPECT_TRUE(About(events[0], p, s));
    }
}

// ---------------------------------------------------------------------------------------------
// A box resting on the ground inside a static trigger touches two shapes. Disabling it ends
// both pairs once; enabling it again begins them.

TEST_F(PhysicsTest, ADisabledBodyEndsItsContactsAndTakesPartInNothing) {
    ShapeId g = Ground();
    BodyId zoneBody = Body(BodyType::Static, {0, 1});
    ShapeId zone = Box(zoneBody, 3, 3, /*trigger=*/true);
    BodyId box = Body(BodyType::Dynamic, {0, 1.01f});
    ShapeId s = Box(box, 1, 1);
    StepMany(10);
    ASSERT_EQ(Step().size(), 2u);  // TriggerStay and CollisionStay

    world.SetBodyEnabled(box, false);
    EXPECT_FALSE(world.IsBodyEnabled(box));
    const Vector3 at = world.Position(box);
    auto events = Step();
    ASSERT_EQ(events.size(), 2u) << Describe(events);
    EXPECT_EQ(events[0].kind, K::TriggerExit);
    EXPECT_TRUE(About(events[0], zone, s));
    EXPECT_EQ(events[1].kind, K::CollisionEnd);
    EXPECT_TRUE(About(events[1], g, s));

    // Gone from contacts and queries, frozen in place, even when moved about.
    ShapeId found[4];
    const int n = world.OverlapCircle(at, 0.2f, ~0u, found, 4);
    EXPECT_EQ(n, 1);  // the zone only
    EXPECT_EQ(std::count(found, found + n, s), 0);
    world.SetTransform(box, {3, 1.01f}, 0);
    EXPECT_TRUE(Step().empty());
    world.SetTransform(box, at, 0);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(Step().empty()) << "step " << i;
    EXPECT_EQ(world.Position(box).y, at.y);

    world.SetBodyEnabled(box, true);
    events = Step();
    ASSERT_EQ(events.size(), 2u) << Describe(events);
    EXPECT_EQ(events[0].kind, K::TriggerEnter);
    EXPECT_EQ(events[1].kind, K::CollisionBegin);
}

// ---------------------------------------------------------------------------------------------

struct DestroyCase {
    const char* name;
    bool wholeBody;
};

class DestroyMidContact : public PhysicsTest, public ::testing::WithParamInterface<DestroyCase> {
};

TEST_P(DestroyMidContact, ReportsEachEndOnceAndNeverNamesTheDeadIdsAgain) {
    ShapeId g = Ground();
    BodyId zoneBody = Body(BodyType::Static, {-2, 1});
    ShapeId zone = Box(zoneBody, 6, 3, /*trigger=*/true);
    BodyId doomed = Body(BodyType::Dynamic, {-2, 1.01f});
    ShapeId ds = Box(doomed, 1, 1);
    BodyId other = Body(BodyType::Dynamic, {3, 1.01f});
    ShapeId os = Box(other, 1, 1);
    StepMany(10);
    ASSERT_EQ(Step().size(), 3u);

    if (GetParam().wholeBody) {
        world.DestroyBody(doomed);
        EXPECT_FALSE(world.HasBody(doomed));
    } else {
        world.RemoveShape(ds);
        EXPECT_TRUE(world.HasBody(doomed));
    }
    EXPECT_FALSE(world.HasShape(ds));

    auto events = Step();
    ASSERT_EQ(events.size(), 3u) << Describe(events);
    EXPECT_EQ(events[0].kind, K::TriggerExit);
    EXPECT_TRUE(About(events[0], zone, ds));
    EXPECT_EQ(events[1].kind, K::CollisionStay);
    EXPECT_TRUE(About(events[1], g, os));
    EXPECT_EQ(events[2].kind, K::CollisionEnd);
    EXPECT_TRUE(About(events[2], g, ds));
    for (int i : {0, 2}) {
        // The dead shape's body is still named, so the receiver knows whose shape it was.
        EXPECT_TRUE(events[i].bodyA == doomed || events[i].bodyB == doomed);
    }

    // New objects get new ids, so nothing can be mistaken for the dead ones.
    BodyId fresh = Body(BodyType::Dynamic, {-2, 1.01f});
    ShapeId fs = Box(fresh, 1, 1);
    EXPECT_GT(fresh, std::max({groundBody, zoneBody, doomed, other}));
    EXPECT_GT(fs, std::max({g, zone, ds, os}));
    for (int i = 0; i < 60; ++i) {
        for (const auto& e : Step()) {
            ASSERT_FALSE(Mentions(e, ds)) << "step " << i << ": " << Describe({e});
            if (GetParam().wholeBody) {
                ASSERT_NE(e.bodyA, doomed);
                ASSERT_NE(e.bodyB, doomed);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(What, DestroyMidContact,
                         ::testing::Values(DestroyCase{"body", true},
                                           DestroyCase{"shape", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sf::test
