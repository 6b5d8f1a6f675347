#include <gtest/gtest.h>

#include "recorder.hpp"

namespace sf::test {
namespace {

class TransformTest : public ::testing::Test, public RuntimeFixture {};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTest, APositiveTurnAboutZCarriesXTowardY) {
    ExpectNear(Quaternion::AngleAxis(90, {0, 0, 1}) * Vector3{1, 0, 0}, {0, 1, 0});
    ExpectNear(Quaternion::AngleAxis(90, {0, 0, -1}) * Vector3{0, 1, 0}, {1, 0, 0});
}

TEST_F(TransformTest, TurningAboutAPivotMovesTheObjectAroundIt) {
    GameObject* go = rt.world().CreateObject("body");
    go->transform().SetPosition({2, 0, 0});
    go->transform().RotateAround({1, 0, 0}, {0, 0, 1}, 90);
    ExpectNear(go->transform().position(), {1, 1, 0});
    ExpectNear(go->transform().right(), {0, 1, 0});
    go->transform().RotateAround({1, 0, 0}, {0, 0, -1}, 180);
    ExpectNear(go->transform().position(), {1, -1, 0});
    ExpectNear(go->transform().up(), {1, 0, 0});
}

TEST_F(TransformTest, TurningAboutALocalAxisUsesTheObjectsOwnAxes) {
    GameObject* go = rt.world().CreateObject("o");
    go->transform().SetRotation(Quaternion::AngleAxis(90, {0, 1, 0}));  // forward now points along +x
    go->transform().RotateLocal({0, 0, 1}, 90);                          // about its own forward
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
    ExpectNear(child->transform().position(), {12, 0, 0});
    parent->transform().SetRotation(Quaternion::AngleAxis(90, {0, 0, 1}));
    ExpectNear(child->transform().position(), {10, 2, 0});
    child->transform().SetPosition({10, 4, 0});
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
    ExpectNear(child->transform().right(), {1, 0, 0});

    GameObject* other = rt.world().CreateObject("o");
    other->transform().SetPosition({1, 2, 0});
    other->transform().SetParent(&parent->transform(), false);  // local values kept
    ExpectNear(other->transform().localPosition(), {1, 2, 0});
    other->transform().SetParent(nullptr, true);
    ExpectNear(other->transform().position(), parent->transform().TransformPoint({1, 2, 0}));
}

TEST_F(TransformTest, AnObjectCannotBecomeAChildOfItsDescendant) {
    GameObject* a = rt.world().CreateObject("a");
    GameObject* b = rt.world().CreateObject("b");
    b->transform().SetParent(&a->transform());
    a->transform().SetParent(&b->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
}

TEST(VectorTest, NormalisingAVeryShortVectorGivesZero) {
    EXPECT_EQ(Normalize({0.000005f, 0, 0}), Vector3{});
    EXPECT_EQ(Normalize({0, 3, 0}), (Vector3{0, 1, 0}));
}

}  // namespace
}  // namespace sf::test
