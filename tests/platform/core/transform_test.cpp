/*
 * Builds small hierarchies of game objects in a runtime's world, changes their transforms, and
 * compares the poses read back with values worked out by hand or by a second hierarchy. Most tests
 * set a parent, a local pose and then a world pose, so they cover both directions: local to world
 * when reading, world to local when writing. World poses are cached, so several tests read a pose
 * first and change something above it afterwards; that order is what exposes a stale value.
 * Hand-worked results are compared with a tolerance, while results that must come from the same
 * arithmetic are compared exactly.
 */
#include <gtest/gtest.h>

#include "recorder.hpp"

namespace sf::test {
namespace {

class TransformTest : public ::testing::Test, public RuntimeFixture {};

// Compares each component on its own with an absolute tolerance, since sines and cosines of turns
// such as 90 degrees are not exact in float. A failure is reported at the lines in here, not at
// the caller, so loops over cases need a SCOPED_TRACE to tell which one failed.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTest, APositiveTurnAboutZCarriesXTowardY) {
    ExpectNear(Quaternion::AngleAxis(90, {0, 0, 1}) * Vector3{1, 0, 0}, {0, 1, 0});
    // Negating the axis reverses the turn, so y goes back to x here.
    ExpectNear(Quaternion::AngleAxis(90, {0, 0, -1}) * Vector3{0, 1, 0}, {1, 0, 0});
}

TEST_F(TransformTest, TurningAboutAPivotMovesTheObjectAroundIt) {
    GameObject* go = rt.world().CreateObject("body");
    go->transform().SetPosition({2, 0, 0});
    // The object sits (1, 0, 0) from the pivot. Turned by 90 that offset becomes (0, 1, 0), which
    // puts it at (1, 1, 0), and its own axes turn by the same amount.
    go->transform().RotateAround({1, 0, 0}, {0, 0, 1}, 90);
    ExpectNear(go->transform().position(), {1, 1, 0});
    ExpectNear(go->transform().right(), {0, 1, 0});
    // Half a turn takes the offset (0, 1, 0) to (0, -1, 0). The total turn about +z is now 90 -
    // 180 = -90, which carries up from +y to +x.
    go->transform().RotateAround({1, 0, 0}, {0, 0, -1}, 180);
    ExpectNear(go->transform().position(), {1, -1, 0});
    ExpectNear(go->transform().up(), {1, 0, 0});
}

TEST_F(TransformTest, TurningAboutALocalAxisUsesTheObjectsOwnAxes) {
    GameObject* go = rt.world().CreateObject("o");
    go->transform().SetRotation(Quaternion::AngleAxis(90, {0, 1, 0}));  // forward now points along +x
    go->transform().RotateLocal({0, 0, 1}, 90);                          // about its own forward
    // A turn about the world's z instead would have carried forward from +x to +y, so an unchanged
    // forward shows that the local axis was used.
    ExpectNear(go->transform().forward(), {1, 0, 0});
    ExpectNear(go->transform().up(), Quaternion::AngleAxis(90, {1, 0, 0}) * Vector3{0, 1, 0});
}

TEST_F(TransformTest, ChildrenFollowTheirParentsPose) {
    GameObject* parent = rt.world().CreateObject("p");
    GameObject* child = rt.world().CreateObject("c");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    child->transform().SetParent(&parent->transform(), false);
    child->transform().SetLocalPosition({1, 0, 0});
    // The parent's scale applies to the child's offset: 10 + 2 * 1 = 12.
    ExpectNear(child->transform().position(), {12, 0, 0});
    parent->transform().SetRotation(Quaternion::AngleAxis(90, {0, 0, 1}));
    // Only the parent was changed. The scaled offset (2, 0, 0) turns to (0, 2, 0) and is added to
    // the parent's position.
    ExpectNear(child->transform().position(), {10, 2, 0});
    child->transform().SetPosition({10, 4, 0});
    // Writing a world position runs the chain backwards: (10, 4, 0) less the parent's position is
    // (0, 4, 0), turned back by 90 is (4, 0, 0), and divided by the scale 2 is (2, 0, 0).
    ExpectNear(child->transform().localPosition(), {2, 0, 0});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseWhenAsked) {
    GameObject* parent = rt.world().CreateObject("p");
    GameObject* child = rt.world().CreateObject("c");
    parent->transform().SetPosition({5, 5, 0});
    parent->transform().SetRotation(Quaternion::AngleAxis(45, {0, 0, 1}));
    child->transform().SetPosition({1, 2, 0});
    child->transform().SetParent(&parent->transform(), true);
    ExpectNear(child->transform().position(), {1, 2, 0});
    // The parent is turned by 45, so keeping the world pose means that the child's local rotation
    // has to cancel that turn.
    ExpectNear(child->transform().right(), {1, 0, 0});

    GameObject* other = rt.world().CreateObject("o");
    other->transform().SetPosition({1, 2, 0});
    other->transform().SetParent(&parent->transform(), false);  // local values kept
    ExpectNear(other->transform().localPosition(), {1, 2, 0});
    // Leaving the parent with the pose kept has to write the world position into the local one.
    // The parent has not moved since, so its TransformPoint still gives the expected place.
    other->transform().SetParent(nullptr, true);
    ExpectNear(other->transform().position(), parent->transform().TransformPoint({1, 2, 0}));
}

// World poses are remembered between reads. After any change above or at an object, what it
// reads must be exactly what a chain of the same local poses never read before works out.
TEST_F(TransformTest, AWorldPoseReadBeforeAChangeAboveItIsWorkedOutAgainExactly) {
    // Three transforms in a line, and a separate root that serves as a second parent. The pointers
    // refer to objects that the world holds.
    struct Chain {
        Transform *top, *middle, *bottom, *other;
    };
    // Every call makes new objects with the same numbers in the same order, so two chains can
    // differ only in what was read from them before a change.
    auto make = [&] {
        Chain c{&rt.world().CreateObject("top")->transform(), &rt.world().CreateObject("middle")->transform(),
                &rt.world().CreateObject("bottom")->transform(), &rt.world().CreateObject("other")->transform()};
        c.top->SetPosition({3, -1, 0});
        c.top->SetRotation(Quaternion::AngleAxis(30, {0, 0, 1}));
        c.middle->SetParent(c.top, false);
        c.middle->SetLocalPosition({1.5f, 2, 0});
        c.middle->SetLocalScale({2, 0.5f, 1});
        c.bottom->SetParent(c.middle, false);
        c.bottom->SetLocalPosition({0.25f, -3, 1});
        c.bottom->SetLocalRotation(Quaternion::AngleAxis(-70, {0, 0, 1}));
        c.other->SetPosition({-4, 7, 0});
        c.other->SetRotation(Quaternion::AngleAxis(110, {0, 0, 1}));
        return c;
    };
    struct Change {
        const char* what;
        void (*apply)(Chain&);
    };
    const Change changes[] = {
        {"the top moves", [](Chain& c) { c.top->SetPosition({-2, 5, 0}); }},
        {"the top turns about a pivot", [](Chain& c) { c.top->RotateAround({1, 1, 0}, {0, 0, 1}, 40); }},
        {"the middle scales", [](Chain& c) { c.middle->SetLocalScale({0.3f, 3, 1}); }},
        {"the middle turns about its own axis", [](Chain& c) { c.middle->RotateLocal({0, 0, 1}, 15); }},
        {"the middle moves to another parent keeping its pose", [](Chain& c) { c.middle->SetParent(c.other, true); }},
        {"the middle moves to another parent keeping its local pose", [](Chain& c) { c.middle->SetParent(c.other, false); }},
        {"the middle leaves its parent", [](Chain& c) { c.middle->SetParent(nullptr, false); }},
        {"the bottom itself moves", [](Chain& c) { c.bottom->SetPosition({9, 9, 0}); }},
        {"the new parent moves after the move", [](Chain& c) {
             c.middle->SetParent(c.other, false);
             (void)c.middle->position();
             // The middle's pose under its new parent was read just above, so this move has to
             // make that newer value stale too, not only the one from the old parent.
             c.other->SetPosition({1, 1, 0});
         }},
    };
    for (const Change& change : changes) {
        Chain read = make();
        (void)read.bottom->position();  // remembered, with everything above it
        (void)read.middle->rotation();
        (void)read.other->position();
        change.apply(read);
        Chain fresh = make();
        change.apply(fresh);
        for (auto [a, b] : {std::pair{read.bottom, fresh.bottom}, std::pair{read.middle, fresh.middle}}) {
            const Vector3 p = a->position(), q = b->position();
            const Quaternion r = a->rotation(), s = b->rotation();
            const Vector3 k = a->lossyScale(), l = b->lossyScale();
            // Compared with == because both chains should run the same arithmetic on the same
            // numbers. A tolerance would hide a pose that was patched up along a different path.
            EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << change.what;
            EXPECT_TRUE(r.x == s.x && r.y == s.y && r.z == s.z && r.w == s.w) << change.what;
            EXPECT_TRUE(k.x == l.x && k.y == l.y && k.z == l.z) << change.what;
        }
    }
}

// Under a parent with no turn and a scale of 1 a child is placed by the parent's position alone;
// a parent that turns or scales (here, or above it) places it by the whole pose again, and one
// turned or scaled back places it by the position alone again.
TEST_F(TransformTest, AChildIsPlacedByEveryChangeOfItsParentsTurnAndScale) {
    struct Case {
        const char* what;
        float degrees;  // the parent's turn about z at the end
        Vector3 scale;  // the parent's scale at the end
        bool turnFirst;  // turned (90) and scaled (2) on the way, before the final pose
        bool fromAbove;  // the turn and scale are the grandparent's, the parent only moves
    };
    const Case cases[] = {
        {"no turn, no scale", 0, {1, 1, 1}, false, false},
        {"turned and scaled, then back", 0, {1, 1, 1}, true, false},
        {"turned", 90, {1, 1, 1}, false, false},
        {"scaled", 0, {2, 0.5f, 1}, false, false},
        {"first plain, then turned and scaled", -30, {3, 3, 1}, false, false},
        {"turned and scaled above, then back", 0, {1, 1, 1}, true, true},
        {"turned above", 45, {1, 1, 1}, false, true},
        {"scaled above", 0, {0.5f, 4, 1}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transform& top = rt.world().CreateObject("top")->transform();
        Transform& parent = rt.world().CreateObject("parent")->transform();
        Transform& child = rt.world().CreateObject("child")->transform();
        parent.SetParent(&top, false);
        child.SetParent(&parent, false);
        parent.SetLocalPosition({3, -1, 0});
        child.SetLocalPosition({1.5f, 2, 0.5f});
        ExpectNear(child.position(), {4.5f, 1, 0.5f});  // read while all is plain
        // The transform that carries the turn and scale. When it is the top one, the parent's own
        // local pose has no turn or scale, yet the child must still be placed by the whole pose.
        Transform& turned = c.fromAbove ? top : parent;
        if (c.turnFirst) {
            // The read after this detour makes the turned and scaled pose the remembered one, so
            // the final values below must replace it.
            turned.SetLocalRotation(Quaternion::AngleAxis(90, {0, 0, 1}));
            turned.SetLocalScale({2, 2, 2});
            (void)child.position();
        }
        turned.SetLocalRotation(Quaternion::AngleAxis(c.degrees, {0, 0, 1}));
        turned.SetLocalScale(c.scale);

        // Worked out by hand: the parent's pose applied to the child's local position.
        const Quaternion q = Quaternion::AngleAxis(c.degrees, {0, 0, 1});
        const Vector3 scaled{1.5f * c.scale.x, 2 * c.scale.y, 0.5f * c.scale.z};
        // A turn or scale above also moves the parent itself. For "scaled above" its origin is (3
        // * 0.5, -1 * 4) = (1.5, -4), the child's offset is (0.75, 8, 0.5), and the child ends at
        // (2.25, 4, 0.5).
        const Vector3 origin = c.fromAbove ? q * Vector3{3 * c.scale.x, -1 * c.scale.y, 0} : Vector3{3, -1, 0};
        const Vector3 expected = origin + q * scaled;
        ExpectNear(child.position(), expected);
        ExpectNear(parent.TransformPoint({1.5f, 2, 0.5f}), expected);
        ExpectNear(parent.InverseTransformPoint(expected), {1.5f, 2, 0.5f});
        // The world place of local (-1, 0.25, 0), built the same way as above, so the write must
        // come back as exactly those local values within the tolerance.
        child.SetPosition(origin + q * Vector3{-1 * c.scale.x, 0.25f * c.scale.y, 0});
        ExpectNear(child.localPosition(), {-1, 0.25f, 0});
        if (c.degrees == 0 && c.scale.x == 1 && c.scale.y == 1) {
            // Plain: exactly the position moved by the parent's.
            const Vector3 p = child.position();
            EXPECT_TRUE(p.x == origin.x - 1 && p.y == origin.y + 0.25f && p.z == 0);
        }
        rt.world().Destroy(&top.gameObject());
    }
}

TEST_F(TransformTest, AnObjectCannotBecomeAChildOfItsDescendant) {
    GameObject* a = rt.world().CreateObject("a");
    GameObject* b = rt.world().CreateObject("b");
    b->transform().SetParent(&a->transform());
    // Accepting this would make a loop in which each is the other's parent, and a walk up to the
    // root would not end. The call leaves a without a parent.
    a->transform().SetParent(&b->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
}

TEST(VectorTest, NormalisingAVeryShortVectorGivesZero) {
    // The length 0.000005 is not zero, so a plain division would give (1, 0, 0). Lengths this
    // small count as having no direction.
    EXPECT_EQ(Normalize({0.000005f, 0, 0}), Vector3{});
    EXPECT_EQ(Normalize({0, 3, 0}), (Vector3{0, 1, 0}));
}

}  // namespace
}  // namespace sf::test
