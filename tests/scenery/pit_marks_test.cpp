// Pits marked from the level's own kill zones: where a body falls through to a kill zone is a
// pit, and only there.
#include "scenery/pit_marks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/physics.hpp"
#include "platform/scene/drawing.hpp"
#include "platform/scene/sprite_renderer.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

// A box given by its edges in world space. The add lambda turns it into a centre and a size, so
// left must be below right and bottom below top.
struct Block {
    float left, bottom, right, top;  // metres
};

struct Level {
    std::vector<Block> ground;
    // Spans the same 0 to 20 as the outer edges of the ground, so the only openings above it are
    // the gaps a case leaves.
    Block killZone{0, -5, 20, -3};
    const char* killLayer = "Hazard";
    bool killDrawn = false;  // spikes draw themselves
};

// The lip is compared with leftLip alone; where the lips differ (2.6 left, 3.6 right) the right
// one goes unchecked.
struct Expected {
    float left, right, lip;
};

TEST(PitMarks, APitIsWhereNothingStandsBetweenTheKillZoneAndTheSky) {
    // The deep blocks reach down to -6, past the zone's bottom at -5, so the gap is a walled
    // shaft. The floor blocks end at 1.6, leaving open space above the zone's top at -3.
    const Block deepLeft{0, -6, 9.5f, 2.6f}, deepRight{10.7f, -6, 20, 2.6f};
    const Block floorLeft{0, 1.6f, 9.5f, 2.6f}, floorRight{10.7f, 1.6f, 20, 2.6f};
    struct Case {
        const char* what;
        Level level;
        std::vector<Expected> pits;
    };
    const Case cases[] = {
        {"a shaft down through deep ground", {{deepLeft, deepRight}}, {{9.5f, 10.7f, 2.6f}}},
        {"a gap in a floor over the kill zone", {{floorLeft, floorRight}}, {{9.5f, 10.7f, 2.6f}}},
        {"lips of two heights", {{deepLeft, {10.7f, -6, 20, 3.6f}}}, {{9.5f, 10.7f, 2.6f}}},
        {"two pits", {{{0, -6, 5, 2.6f}, {6, -6, 9.5f, 2.6f}, deepRight}}, {{5, 6, 2.6f}, {9.5f, 10.7f, 2.6f}}},
        {"a platform over the gap covers it", {{deepLeft, deepRight, {9, 5, 11.2f, 5.4f}}}, {}},
        {"an opening narrower than a body", {{{0, -6, 9.9f, 2.6f}, {10.1f, -6, 20, 2.6f}}}, {}},
        {"no gap", {{{0, -6, 20, 2.6f}}}, {}},
        {"spikes are seen already", {{deepLeft, deepRight}, {0, -5, 20, -3}, "Hazard", true}, {}},
        {"a trigger that is no hazard", {{deepLeft, deepRight}, {0, -5, 20, -3}, "Default"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFixture f;
        std::string error;
        // Must come before any object is added, since add looks layers up by name.
        ASSERT_TRUE(f.rt.OpenContent(SF_CONTENT_DIR, &error)) << error;  // the project's layers
        GameObject* root = f.rt.world().CreateObject("level");
        // For example, deepLeft becomes a box centred at (4.75, -1.7) and sized 9.5 by 8.6.
        auto add = [&](const char* name, const Block& b, const char* layer) {
            GameObject* o = f.rt.world().CreateObject(name);
            o->transform().SetParent(&root->transform(), false);
            o->transform().SetPosition({(b.left + b.right) / 2, (b.bottom + b.top) / 2, 0});
            o->SetLayer(Layers::NameToLayer(layer));
            auto* box = o->AddComponent<BoxCollider>();
            box->size = {b.right - b.left, b.top - b.bottom, 1};
            return o;
        };
        for (const Block& b : c.level.ground) add("ground", b, "Ground");
        GameObject* zone = add("killZone", c.level.killZone, c.level.killLayer);
        zone->GetComponent<BoxCollider>()->isTrigger = true;
        if (c.level.killDrawn) zone->AddComponent<SpriteRenderer>();
        auto* marks = f.Add<PitMarks>("pitMarks");
        marks->MarkPitsIn(root->transform());

        // Stops the test on a mismatch, because the loop below indexes pits() by the expected
        // count. Pits are compared in order, left to right.
        ASSERT_EQ(marks->pits().size(), c.pits.size());
        for (std::size_t i = 0; i < c.pits.size(); ++i) {
            const PitMarks::Pit& p = marks->pits()[i];
            EXPECT_NEAR(p.left, c.pits[i].left, 0.1f);
            EXPECT_NEAR(p.right, c.pits[i].right, 0.1f);
            EXPECT_NEAR(p.leftLip, c.pits[i].lip, 0.1f);
            // The bottom of a pit is the top edge of the kill zone, -3 in every case.
            EXPECT_NEAR(p.bottom, -3, 0.01f);
        }
        // Each pit is drawn: its shaft and the stripes on its lips.
        std::vector<Drawable*> drawn;
        // Searches under the marks object only, so the sprite on a drawn kill zone, which hangs
        // under the level root, is not counted.
        marks->gameObject().GetComponentsInChildren<Drawable>(drawn);
        EXPECT_EQ(drawn.empty(), c.pits.empty());
    }
}

}  // namespace
}  // namespace sf::test
