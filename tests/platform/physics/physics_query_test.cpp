// Overlap queries: which shapes a circle finds, by layer mask, shape outline and body state.
#include <algorithm>
#include <set>
#include <string>

#include "physics_test_world.hpp"

namespace sf::test {
namespace {

// Several shapes stacked around the origin on different layers, plus decoys: one far away and
// one on a disabled body.
class OverlapScene : public PhysicsTest {
protected:
    void SetUp() override {
        BodyId here = Body(BodyType::Static, {0, 0});
        onLayer0 = Box(here, 1, 1, false, 0);
        ShapeDef circle;
        circle.kind = ShapeKind::Circle;
        circle.radius = 0.8f;
        circle.trigger = true;
        circle.layer = 1;
        triggerOnLayer1 = world.AddShape(here, circle);
        BodyId other = Body(BodyType::Kinematic, {0.3f, 0}, /*gravity=*/false);
        ShapeDef capsule;
        capsule.kind = ShapeKind::Capsule;  // three engine pieces, reported once
        capsule.size = {0.4f, 2};
        capsule.layer = 2;
        capsuleOnLayer2 = world.AddShape(other, capsule);
        ShapeDef tri;
        tri.kind = ShapeKind::Polygon;
        tri.points = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}};
        tri.layer = 5;
        polygonOnLayer5 = world.AddShape(other, tri);

        BodyId far = Body(BodyType::Static, {10, 0});
        farOnLayer0 = Box(far, 1, 1, false, 0);
        BodyId off = Body(BodyType::Static, {0, 0});
        disabledOnLayer0 = Box(off, 1, 1, false, 0);
        world.SetBodyEnabled(off, false);
    }

    std::set<ShapeId> Query(Vector3 centre, float radius, std::uint32_t mask) {
        ShapeId out[16];
        int n = world.OverlapCircle(centre, radius, mask, out, 16);
        std::set<ShapeId> found(out, out + n);
        EXPECT_EQ(found.size(), static_cast<std::size_t>(n)) << "an id was written twice";
        return found;
    }

    ShapeId onLayer0 = kNoId, triggerOnLayer1 = kNoId, capsuleOnLayer2 = kNoId;
    ShapeId polygonOnLayer5 = kNoId, farOnLayer0 = kNoId, disabledOnLayer0 = kNoId;
};

TEST_F(OverlapScene, FindsOnlyShapesOnMaskedLayers) {
    struct Case {
        const char* name;
        std::uint32_t mask;
        std::set<ShapeId> want;
    };
    const Case cases[] = {
        {"every_layer", ~0u, {onLayer0, triggerOnLayer1, capsuleOnLayer2, polygonOnLayer5}},
        {"layer_0", 1u << 0, {onLayer0}},
        {"layers_1_and_2", (1u << 1) | (1u << 2), {triggerOnLayer1, capsuleOnLayer2}},
        {"layer_5", 1u << 5, {polygonOnLayer5}},
        {"empty_layer", 1u << 3, {}},
        {"no_layer", 0u, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Query({0, 0}, 0.25f, c.mask), c.want);
    }
    world.Step(kDt);  // the same after a step
    EXPECT_EQ(Query({0, 0}, 0.25f, ~0u),
              (std::set<ShapeId>{onLayer0, triggerOnLayer1, capsuleOnLayer2, polygonOnLayer5}));
    EXPECT_EQ(Query({10, 0}, 0.25f, ~0u), std::set<ShapeId>{farOnLayer0});
}

TEST_F(OverlapScene, FollowsTheOutlinesNotTheBoundingBoxes) {
    // Near the circle's bounding-box corner but outside the circle itself (and far from the
    // others): nothing. Just inside the rim: the circle.
    EXPECT_TRUE(Query({-0.75f, 0.75f}, 0.2f, 1u << 1).empty());
    EXPECT_EQ(Query({-0.75f, 0}, 0.1f, 1u << 1), std::set<ShapeId>{triggerOnLayer1});
    // The capsule's rounded top: beside its end cap nothing, on the axis above the box part yes.
    EXPECT_TRUE(Query({0.3f + 0.19f, 0.99f}, 0.02f, 1u << 2).empty());
    EXPECT_EQ(Query({0.3f, 0.95f}, 0.02f, 1u << 2), std::set<ShapeId>{capsuleOnLayer2});
}

TEST_F(OverlapScene, WritesNoMoreThanTheCapacity) {
    const std::set<ShapeId> all{onLayer0, triggerOnLayer1, capsuleOnLayer2, polygonOnLayer5};
    for (int capacity : {0, 1, 2, 3}) {
        SCOPED_TRACE(capacity);
        ShapeId out[5] = {kNoId, kNoId, kNoId, kNoId, kNoId};
        int n = world.OverlapCircle({0, 0}, 0.25f, ~0u, out, capacity);
        EXPECT_EQ(n, capacity);
        for (int i = 0; i < n; ++i) EXPECT_TRUE(all.count(out[i]));
        EXPECT_EQ(out[capacity], kNoId);  // nothing written past the end
    }
}

TEST_F(OverlapScene, SeesAMovedShapeInItsNewPlaceAndForgetsARemovedOne) {
    world.SetTransform(world.ShapeBody(farOnLayer0), {0, 0}, 0);
    EXPECT_TRUE(Query({0, 0}, 0.25f, 1u << 0).count(farOnLayer0));
    EXPECT_TRUE(Query({10, 0}, 0.25f, ~0u).empty());
    world.RemoveShape(onLayer0);
    EXPECT_EQ(Query({0, 0}, 0.25f, 1u << 0), std::set<ShapeId>{farOnLayer0});
}

}  // namespace
}  // namespace sf::test
