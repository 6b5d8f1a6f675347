// Levels shown by the saved number, the camera target's follow and backgrounds, the camera
// hand-over on the first tap, and the spawner.
#include <gtest/gtest.h>

#include <memory>

#include "flow/level_manager.hpp"
#include "flow/pref_keys.hpp"
#include "flow/save_data.hpp"
#include "platform/core/game_object.hpp"
#include "platform/runtime/prefs.hpp"
#include "platform/scene/camera.hpp"
#include "player/player_manager.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

// Builds small worlds in code, runs frames on them and reads back the active level and background,
// the target's position and the camera priorities. Build wires the manager, target and body and
// then runs one frame, so a test can check the result at once or change these objects and run more
// frames. The camera and spawner tests leave Build out, so these three pointers stay null there
// and ShownLevel and ShownBackground must not be called. The wrap test uses no shared fixture and
// makes a game for each row.
class LevelFlowTest : public ::testing::Test, public GameFixture {
protected:
    // The test owns the Level records, and the manager is given their plain addresses. Holding
    // them through unique_ptr keeps each address fixed while the vector grows.
    std::vector<std::unique_ptr<Level>> levels;
    LevelManager* manager = nullptr;
    CameraTarget* target = nullptr;
    GameObject* body = nullptr;

    // A level manager with `count` levels whose camera areas are (L, -L) .. (10 + L, 10 + L),
    // a camera target following `body`, and three background sets.
    void Build(int savedLevel, int count = 13) {
        // Stored before the components exist, so whatever reads the number at start-up already
        // finds it.
        Prefs::SetInt(PrefKeys::LEVEL, savedLevel);
        Add<SaveData>("save");
        GameObject* m = rt.world().CreateObject("levels");
        manager = m->AddComponent<LevelManager>();
        for (int i = 0; i < count; ++i) {
            const float l = static_cast<float>(i);
            manager->levelList.push_back(&rt.world().CreateObject("level" + std::to_string(i))->transform());
            levels.push_back(std::make_unique<Level>());
            // Number and list index are the same here, so a level can be checked by its index.
            levels.back()->number = i;
            manager->levelsData.push_back(levels.back().get());
            GameObject* lo = rt.world().CreateObject("min");
            // Each level gets corners of its own, so bounds taken from the wrong entry would fail
            // a test.
            lo->transform().SetPosition({l, -l});
            GameObject* hi = rt.world().CreateObject("max");
            hi->transform().SetPosition({10 + l, 10 + l});
            manager->levelMinPos.push_back(&lo->transform());
            manager->levelMaxPos.push_back(&hi->transform());
        }
        body = rt.world().CreateObject("body");
        target = Add<CameraTarget>("target");
        target->player = &body->transform();
        target->levelManager = manager;
        for (int i = 0; i < 3; ++i) target->backGrounds.push_back(rt.world().CreateObject("bg" + std::to_string(i)));
        rt.clock().fixedDeltaTime = 0.02f;
        // Runs last, when the lists are full and the target knows its player and manager.
        Frames(1);
    }
    // Gives the index of the single active level, or -2 when none or more than one is active, so
    // one comparison also proves that the others are hidden.
    int ShownLevel() const {
        int shown = -1, count = 0;
        for (std::size_t i = 0; i < manager->levelList.size(); ++i)
            if (manager->levelList[i]->gameObject().activeSelf()) {
                shown = static_cast<int>(i);
                ++count;
            }
        return count == 1 ? shown : -2;
    }
    // Unlike ShownLevel, no active background is a proper answer here and gives -1; only several
    // at once give -2.
    int ShownBackground() const {
        int shown = -1, count = 0;
        for (std::size_t i = 0; i < target->backGrounds.size(); ++i)
            if (target->backGrounds[i]->activeSelf()) {
                shown = static_cast<int>(i);
                ++count;
            }
        return count > 1 ? -2 : shown;
    }
};

TEST_F(LevelFlowTest, TheSavedLevelIsTheOnlyOneShownWithItsBoundsAndBackground) {
    Build(4);
    EXPECT_EQ(ShownLevel(), 4);
    // An ASSERT, because the next lines read through this pointer.
    ASSERT_EQ(manager->CurrentLevel(), levels[4].get());
    EXPECT_FLOAT_EQ(manager->CurrentLevel()->minPos().x, 4);
    EXPECT_FLOAT_EQ(manager->CurrentLevel()->minPos().y, -4);
    EXPECT_FLOAT_EQ(manager->CurrentLevel()->maxPos().x, 14);
    EXPECT_EQ(ShownBackground(), 1);
}

// From 0 to 9 the background is the remainder of the level divided by 3, so 7 gives 1 and 8 gives
// 2. Other numbers give -1.
TEST_F(LevelFlowTest, BackgroundsFollowTheTableAndNoneOutsideNoughtToNine) {
    struct Case {
        int level, background;
    };
    for (Case c : {Case{0, 0}, Case{3, 0}, Case{6, 0}, Case{9, 0}, Case{1, 1}, Case{4, 1}, Case{7, 1}, Case{2, 2},
                   Case{5, 2}, Case{8, 2}, Case{-1, -1}, Case{10, -1}, Case{12, -1}})
        EXPECT_EQ(CameraTarget::BackgroundFor(c.level), c.background) << c.level;
    // With the default 13 levels, 12 is the last entry and is shown without coming round; it just
    // has no background.
    Build(12);
    EXPECT_EQ(ShownLevel(), 12);
    EXPECT_EQ(ShownBackground(), -1);
}

// Past the end the entries come round from entry 1 (entry 0 is the level of saved number 0 only)
// and the player reads the saved number itself. The change to the numbering moved saved 12 of
// ten from entry 2 to entry 3.
TEST(LevelManagerWrap, ASavedNumberPastTheLastLevelComesRoundFromEntryOneAndCountsOn) {
    struct Case {
        int saved, count, entry, shown;
    };
    // For a saved number of at least 1 and more than one level, the entry is 1 + (saved - 1) %
    // (count - 1). Saved 12 of 10 gives 1 + 11 % 9 = 3, and 19 gives 1 + 18 % 9 = 1. A single
    // level would make the divisor 0, so it needs an answer of its own.
    const Case cases[] = {
        {9, 10, 9, 9},    // the last entry: its own number
        {10, 10, 1, 10},  // one past: entry 1 again, and the count goes on
        {12, 10, 3, 12},
        {18, 10, 9, 18},
        {19, 10, 1, 19},  // the second time round
        {2147483647, 11, 1 + (2147483647 - 1) % 10, 2147483647},
        {5, 1, 0, 5},     // a single level is every level
        {-3, 10, 0, 0},   // negative numbers show entry 0, with its number
    };
    for (const Case& c : cases) {
        // A new game for each row, so no level left active by an earlier row can satisfy the
        // checks.
        GameFixture f;
        Runtime& rt = f.rt;
        Prefs::SetInt(PrefKeys::LEVEL, c.saved);
        f.Add<SaveData>("save");
        auto* manager = f.Add<LevelManager>("levels");
        std::vector<std::unique_ptr<Level>> levels;
        for (int i = 0; i < c.count; ++i) {
            manager->levelList.push_back(&rt.world().CreateObject("level" + std::to_string(i))->transform());
            levels.push_back(std::make_unique<Level>());
            levels.back()->number = i;
            manager->levelsData.push_back(levels.back().get());
        }
        rt.Frame(0.02f);
        EXPECT_EQ(manager->EntryFor(c.saved), static_cast<std::size_t>(c.entry)) << "saved " << c.saved;
        EXPECT_EQ(manager->CurrentLevel(), levels[c.entry].get()) << "saved " << c.saved;
        EXPECT_TRUE(manager->levelList[c.entry]->gameObject().activeSelf()) << "saved " << c.saved;
        EXPECT_EQ(manager->ShownNumber(), c.shown) << "saved " << c.saved;
        // The first number past the end is the count itself: of ten levels, 9 is still inside and
        // 10 is past.
        EXPECT_EQ(manager->PastTheEnd(c.saved), c.saved >= c.count) << "saved " << c.saved;
    }
}

// Each axis is held within the level's bounds, and z is the body's z plus 10, so a body at z 2
// puts the target at 12.
TEST_F(LevelFlowTest, TheTargetClampsTheBodyLowerBoundFirstAndSitsTenInFront) {
    Build(0);
    struct Case {
        Vector3 lo, hi, body, expected;
    };
    // In the crossed rows x runs from 5 to 2. A body at 3 is below 5 and gives 5, which is not
    // then cut to 2. std::clamp is no replacement, as its behaviour is undefined when the bounds
    // are crossed.
    const Case cases[] = {
        {{-10, -5}, {200, 40}, {-50, 3}, {-10, 3, 10}},
        {{-10, -5}, {200, 40}, {250, 50, 2}, {200, 40, 12}},
        {{5, 0}, {2, 10}, {3, 1}, {5, 1, 10}},   // crossed bounds: below the lower gives the lower
        {{5, 0}, {2, 10}, {10, 1}, {2, 1, 10}},  // above the upper gives the upper
    };
    for (const Case& c : cases) {
        manager->CurrentLevel()->SetMinPos(c.lo);
        manager->CurrentLevel()->SetMaxPos(c.hi);
        body->transform().SetPosition(c.body);
        // A single frame must bring the target all the way; easing the follow would break these
        // exact values.
        rt.Frame(0.02f);
        const Vector3 p = target->transform().position();
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
        EXPECT_FLOAT_EQ(p.z, c.expected.z);
    }
    // In a mechanic scene the target takes the body's position as it is: x stays -50 despite the
    // bounds left by the last row, and z stays 1 without the 10.
    target->mechanicScene = true;
    body->transform().SetPosition({-50, 3, 1});
    rt.Frame(0.02f);
    EXPECT_FLOAT_EQ(target->transform().position().x, -50);
    EXPECT_FLOAT_EQ(target->transform().position().z, 1);
}

TEST_F(LevelFlowTest, TheFirstTapHandsTheViewToTheSoftCamera) {
    auto* player = Add<PlayerManager>("player");
    GameObject* cams = rt.world().CreateObject("cams");
    // Kept inactive while the cameras and player are wired, so that activation below finds them
    // set.
    cams->SetActive(false);
    auto* manager = cams->AddComponent<CameraManager>();
    manager->cam1 = Add<VirtualCamera>("cam1");
    manager->cam2 = Add<VirtualCamera>("cam2");
    manager->playerManager = player;
    cams->SetActive(true);
    // Read without running a frame, so the priorities must be set during activation itself.
    EXPECT_EQ(manager->cam2->Priority(), 1);
    EXPECT_EQ(manager->cam1->Priority(), 0);
    // The event is raised directly, so this covers the manager's answer to it and not the tap
    // input.
    player->OnPlayerActivated.Raise();
    EXPECT_EQ(manager->cam2->Priority(), 0);
    EXPECT_EQ(manager->cam1->Priority(), 1);
}

TEST_F(LevelFlowTest, TheSpawnerPlacesTheBodyOnceKeepingItsTilt) {
    GameObject* start = rt.world().CreateObject("start");
    start->transform().SetPosition({3, 4});
    auto* spawner = start->AddComponent<PlayerSpawner>();
    GameObject* b = rt.world().CreateObject("body");
    b->transform().SetRotation(Quaternion::AngleAxis(30, {0, 0, 1}));
    Frames(1);  // no body yet: tries again next frame
    // Given only after a frame has passed, so the spawner must cope with a null player and go on
    // trying.
    spawner->player = &b->transform();
    Frames(1);
    EXPECT_FLOAT_EQ(b->transform().position().x, 3);
    EXPECT_FLOAT_EQ(b->transform().position().y, 4);
    EXPECT_NEAR(b->transform().rotation().PlanarAngle(), 30, 1e-4);
    // The start moves after the body is placed. If the spawner placed it again, x would become 9.
    start->transform().SetPosition({9, 9});
    Frames(2);
    EXPECT_FLOAT_EQ(b->transform().position().x, 3);
}

}  // namespace
}  // namespace sf::test
