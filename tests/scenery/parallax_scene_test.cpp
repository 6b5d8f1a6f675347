// The parallax scenery of the shipped level scene: the set shown for a saved level, what each
// set is made of, and how its layers drift while the camera travels, also in a level played again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow/level_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/physics.hpp"
#include "platform/scene/sprite_renderer.hpp"
#include "scenery/parallax.hpp"
#include "support/level_run.hpp"

namespace sf::test {
namespace {

const char* const kSets[] = {"bg0", "bg1", "bg2"};

// The id of the one background set switched on, "" for none, "several" for more than one.
std::string ShownSet(LevelRun& run) {
    std::string shown;
    for (const char* id : kSets) {
        GameObject* set = run.Find(id);
        if (set && set->activeSelf()) shown = shown.empty() ? id : "several";
    }
    return shown;
}

TEST(ParallaxScene, EachSavedLevelShowsTheSetOfTheGeometryItShows) {
    struct Case {
        int saved;
        const char* set;
    };
    // Saved 0 and 1 both show Level 1. (Before the one numbering saved k showed the map that is
    // now Level k + 1, so every saved number here moved up by one.)
    for (Case c : {Case{0, "bg0"}, Case{1, "bg0"}, Case{2, "bg1"}, Case{3, "bg2"}, Case{4, "bg0"},
                   Case{5, "bg1"}, Case{6, "bg2"}, Case{7, "bg0"}, Case{8, "bg1"}, Case{9, "bg2"},
                   Case{10, "bg0"},
                   Case{11, "bg0"},  // past the last level: Level 1's geometry, so Level 1's set
                   Case{15, "bg1"}, Case{-1, "bg0"}}) {
        LevelRun run;
        std::string error;
        ASSERT_TRUE(run.Start(c.saved, &error)) << error;
        EXPECT_EQ(ShownSet(run), c.set) << "saved " << c.saved;
        auto* levels = run.rt.world().FindComponent<LevelManager>();
        ASSERT_NE(levels, nullptr);
        const std::size_t entry = levels->EntryFor(c.saved);
        EXPECT_TRUE(levels->levelList[entry]->gameObject().activeSelf()) << "saved " << c.saved;
        ASSERT_NE(levels->CurrentLevel(), nullptr);
        EXPECT_EQ("bg" + std::to_string((levels->CurrentLevel()->number - 1) % 3), c.set) << "saved " << c.saved;
        // The shown level's map names that set; the scene keeps no list of its own.
        auto* named = levels->levelList[entry]->gameObject().GetComponent<LevelBackground>();
        ASSERT_NE(named, nullptr) << "level " << entry << "'s map names no background";
        auto* manager = run.rt.world().FindComponent<ParallaxManager>();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->SetNamed(named->set), run.Find(c.set)) << named->set;
        EXPECT_TRUE(manager->parallaxes.empty());
        // The camera target no longer picks one.
        auto* target = run.rt.world().FindComponent<CameraTarget>();
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(target->backGrounds.empty());
    }
}

TEST(ParallaxScene, EverySetHasLayersAtSeveralDepthsDrawnFarToNearAndNothingToLandOn) {
    const float viewWidth = 20.f * 9.f / 16.f;  // orthographicSize 10, portrait
    for (int saved = 1; saved <= 3; ++saved) {  // Levels 1, 2 and 3 show the three sets
        LevelRun run;
        std::string error;
        ASSERT_TRUE(run.Start(saved, &error)) << error;
        const char* const setId = kSets[saved - 1];
        GameObject* set = run.Find(setId);
        ASSERT_TRUE(set && set->activeSelf()) << setId;
        std::vector<Parallax*> layers;
        set->GetComponentsInChildren(layers, true);
        std::sort(layers.begin(), layers.end(), [](Parallax* a, Parallax* b) {
            return a->parallaxEffectMultiplier.x > b->parallaxEffectMultiplier.x;
        });
        ASSERT_GE(layers.size(), 3u) << setId;
        int repeating = 0;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            Parallax* p = layers[i];
            const std::string what = std::string(setId) + " " + p->gameObject().contentId();
            auto* sprite = p->gameObject().GetComponent<SpriteRenderer>();
            ASSERT_NE(sprite, nullptr) << what;
            EXPECT_EQ(p->transform().position().z, 10.f) << what;
            if (i > 0) {
                // Strictly nearer, and drawn over the farther one.
                EXPECT_LT(p->parallaxEffectMultiplier.x, layers[i - 1]->parallaxEffectMultiplier.x) << what;
                EXPECT_GT(sprite->orderInLayer, layers[i - 1]->gameObject().GetComponent<SpriteRenderer>()->orderInLayer) << what;
            }
            if (p->infiniteHorizontal) {
                ++repeating;
                // The repeat is measured from the image: the layer must be drawn at its size,
                // and wide enough that a layer up to one repeat from the camera fills the view.
                EXPECT_EQ(p->transform().lossyScale().x, 1.f) << what;
                const float width = p->TextureUnitSizeX() * 10;
                EXPECT_GE(width, viewWidth + 2 * p->TextureUnitSizeX() + 1) << what;
            }
        }
        EXPECT_GE(repeating, 1) << setId;
        std::vector<ParallaxAssets*> decorations;
        set->GetComponentsInChildren(decorations, true);
        EXPECT_GE(decorations.size(), 3u) << setId;
        std::vector<Collider*> colliders;
        set->GetComponentsInChildren(colliders, true);
        EXPECT_TRUE(colliders.empty()) << setId << " has something to land on";
    }
}

// Before the first tap the start panel covers the middle of the screen: on every level, also one
// that starts high above its lowest ground, the body stands between the panel and the turn
// buttons, and the farthest layer of the level's set (its sky) is behind the view.
TEST(ParallaxScene, BeforeTheFirstTapEveryLevelShowsTheBodyBelowThePanelAndItsSkyBehind) {
    for (int saved = 1; saved <= 10; ++saved) {
        LevelRun run;
        std::string error;
        ASSERT_TRUE(run.Start(saved, &error)) << error;
        for (int i = 0; i < 5; ++i) run.Step();
        Camera* cam = Camera::Main();
        ASSERT_NE(cam, nullptr);
        const Vector3 c = cam->transform().position();
        const float below = c.y - run.Player().transform().position().y;
        EXPECT_GE(below, 3.f) << "Level " << saved << ": the body stands behind the start panel";
        EXPECT_LE(below, 4.5f) << "Level " << saved << ": the body stands behind the turn buttons";
        GameObject* set = run.Find(kSets[(saved - 1) % 3]);
        ASSERT_NE(set, nullptr);
        std::vector<Parallax*> layers;
        set->GetComponentsInChildren(layers);
        ASSERT_FALSE(layers.empty());
        const Parallax* sky = *std::max_element(layers.begin(), layers.end(), [](Parallax* a, Parallax* b) {
            return a->parallaxEffectMultiplier.y < b->parallaxEffectMultiplier.y;
        });
        const Bounds drawn = sky->gameObject().GetComponent<SpriteRenderer>()->WorldBounds();
        EXPECT_TRUE(drawn.Contains(c)) << "Level " << saved << ": " << sky->gameObject().contentId() << " spans "
                                       << drawn.min().y << " to " << drawn.max().y << " m, the view's centre is at "
                                       << c.y << " m";
    }
}

// While the camera travels, far layers drift across the screen less than near ones; the sky not
// at all, the level itself the most.
TEST(ParallaxScene, InPlayFarLayersDriftSlowerThanNearOnes) {
    LevelRun run;
    std::string error;
    ASSERT_TRUE(run.Start(1, &error)) << error;
    GameObject* set = run.Find("bg0");
    ASSERT_NE(set, nullptr);
    std::vector<Parallax*> layers;
    set->GetComponentsInChildren(layers);
    std::vector<ParallaxAssets*> decorations;
    set->GetComponentsInChildren(decorations);
    ASSERT_FALSE(decorations.empty());
    GameObject* floor = run.Find("level1");  // the level stays in the world: multiplier 0
    ASSERT_NE(floor, nullptr);

    struct Track {
        Transform* t;
        float multiplier, jump, last, drift = 0;
    };
    std::vector<Track> tracks;
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    auto offset = [&](Transform* t) { return t->position().x - cam->transform().position().x; };
    for (Parallax* p : layers)
        tracks.push_back({&p->transform(), p->parallaxEffectMultiplier.x, p->infiniteHorizontal ? p->TextureUnitSizeX() : 0, 0});
    tracks.push_back({&decorations[0]->transform(), decorations[0]->parallaxEffectMultiplier.x, 0, 0});
    tracks.push_back({&floor->transform(), 0, 0, 0});

    run.TapDown("tapSurface");
    run.Step();
    run.TapUp("tapSurface");
    run.Step();
    EXPECT_EQ(decorations[0]->transform().parent(), nullptr);  // left its set at the first tap
    for (Track& k : tracks) k.last = offset(k.t);
    const float camStart = cam->transform().position().x;
    // The body carried along the level; the camera follows it to the end of the camera area.
    for (int i = 0; i < 240; ++i) {
        run.Player().transform().SetPosition({3 + 0.1f * static_cast<float>(i), 3, 0});
        run.Step();
        for (Track& k : tracks) {
            const float now = offset(k.t);
            float step = now - k.last;
            // A repeat moves the layer by about one tile: the art looks the same, so it is no drift.
            if (k.jump > 0 && std::fabs(step) > k.jump / 2) step -= std::copysign(k.jump, step);
            ASSERT_LT(std::fabs(step), 0.5f) << k.t->gameObject().contentId() << " jumped at frame " << i;
            k.drift += step;
            k.last = now;
        }
    }
    const float travel = cam->transform().position().x - camStart;
    ASSERT_GT(travel, 15.f);
    std::sort(tracks.begin(), tracks.end(), [](const Track& a, const Track& b) { return a.multiplier > b.multiplier; });
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const Track& k = tracks[i];
        const std::string what = k.t->gameObject().contentId();
        // On screen a layer goes back by the part of the camera's travel it does not follow.
        EXPECT_NEAR(k.drift, -(1 - k.multiplier) * travel, 0.6f) << what;
        if (i > 0 && k.multiplier < tracks[i - 1].multiplier) {
            EXPECT_LT(k.drift, tracks[i - 1].drift - 0.5f) << what << " drifts no faster than a farther layer";
        }
    }
}

// A level played again is a new scene: its layers and decorations are new ones, and they follow
// the camera as the first ones did.
TEST(ParallaxScene, AfterTheLevelIsPlayedAgainItsLayersFollowTheCamera) {
    LevelRun run;
    std::string error;
    ASSERT_TRUE(run.Start(1, &error)) << error;
    auto play = [&](int frames) {
        run.TapDown("tapSurface");
        run.Step();
        run.TapUp("tapSurface");
        run.Step();
        for (int i = 0; i < frames; ++i) {
            run.Player().transform().SetPosition({3 + 0.1f * static_cast<float>(i), 3, 0});
            run.Step();
        }
    };
    play(60);
    run.rt.RequestSceneLoad(1);  // the restart button's load
    run.Step();
    run.Step();
    GameObject* set = run.Find("bg0");
    ASSERT_TRUE(set && set->activeInHierarchy());
    std::vector<Parallax*> layers;
    set->GetComponentsInChildren(layers);
    ASSERT_FALSE(layers.empty());
    std::vector<ParallaxAssets*> decorations;
    set->GetComponentsInChildren(decorations);
    ASSERT_FALSE(decorations.empty());
    struct Track {
        Transform* t;
        float multiplier, jump, from;
    };
    std::vector<Track> tracks;
    for (Parallax* p : layers) {
        EXPECT_TRUE(p->Following()) << p->gameObject().contentId();
        tracks.push_back({&p->transform(), p->parallaxEffectMultiplier.x, p->infiniteHorizontal ? p->TextureUnitSizeX() : 0,
                          0});
    }
    ParallaxAssets* deco = decorations[0];
    EXPECT_TRUE(deco->Following());
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    run.TapDown("tapSurface");
    run.Step();
    run.TapUp("tapSurface");
    run.Step();
    for (Track& k : tracks) k.from = k.t->position().x;
    const float camFrom = cam->transform().position().x;
    for (int i = 0; i < 120; ++i) {
        run.Player().transform().SetPosition({3 + 0.1f * static_cast<float>(i), 3, 0});
        run.Step();
    }
    const float travel = cam->transform().position().x - camFrom;
    ASSERT_GT(travel, 5.f);
    for (const Track& k : tracks) {
        float moved = k.t->position().x - k.from;
        if (k.jump > 0) moved -= k.jump * std::round((moved - k.multiplier * travel) / k.jump);  // repeats look alike
        EXPECT_NEAR(moved, k.multiplier * travel, 0.3f) << k.t->gameObject().contentId();
    }
    EXPECT_EQ(deco->transform().parent(), nullptr);  // left its set at the tap, as the first did
}

}  // namespace
}  // namespace sf::test
