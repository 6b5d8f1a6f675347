// The scene helpers: objects taken out of their parent's hierarchy at start or when the player is
// activated, the shader line of ShaderLog, and the effects registry's VfxManager in the shipped
// level.
#include "scenery/scene_helpers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "flow/level_manager.hpp"
#include "flow/services.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/scene/shape_renderer.hpp"
#include "platform/scene/sprite_renderer.hpp"
#include "player/player_manager.hpp"
#include "scenery/vfx_manager.hpp"
#include "support/game_fixture.hpp"
#include "support/level_run.hpp"

namespace sf::test {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Every console line written while it lives.
class LogLines {
  public:
    LogLines() {
        Log::SetTerminalEnabled(false);
        Log::SetSink([this](LogLevel l, std::string_view t) { lines.emplace_back(l, std::string(t)); });
    }
    ~LogLines() {
        Log::SetSink({});
        Log::SetTerminalEnabled(true);
    }
    std::vector<std::string> Of(LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& [l, t] : lines)
            if (l == level) out.push_back(t);
        return out;
    }
    std::vector<std::pair<LogLevel, std::string>> lines;
};

// A parent turned, scaled and placed off the origin, with two children at the same local place:
// `helper` (which gets the component under test) and `sibling`; `helper` has a child of its own.
class DetachTest : public ::testing::Test, public GameFixture {
  protected:
    DetachTest() {
        parent = &rt.world().CreateObject("parent")->transform();
        parent->SetPosition({1, 2, 0});
        parent->SetRotation(Quaternion::AngleAxis(30, {0, 0, 1}));
        parent->SetLocalScale({2, 2, 1});
        helper = rt.world().CreateObject("decoration");
        helper->SetActive(false);  // fields first, then set-up, as content does
        helper->transform().SetParent(parent, false);
        helper->transform().SetLocalPosition({1, 0, 0});
        grandchild = &rt.world().CreateObject("decorationPart")->transform();
        grandchild->SetParent(&helper->transform(), false);
        grandchild->SetLocalPosition({0, 1, 0});
        sibling = &rt.world().CreateObject("sibling")->transform();
        sibling->SetParent(parent, false);
        sibling->SetLocalPosition({1, 0, 0});
    }
    // Moves the parent by `step` each frame for `frames` frames.
    void MoveParent(int frames, Vector3 step = {0.5f, -0.25f, 0}) {
        for (int i = 0; i < frames; ++i) {
            parent->SetPosition(parent->position() + step);
            Frames(1);
        }
    }
    struct Pose {
        Vector3 position, scale, partPosition;
        float angle;
    };
    Pose PoseOf(const Transform& t) const {
        return {t.position(), t.lossyScale(), grandchild->position(), t.rotation().PlanarAngle()};
    }
    void ExpectPose(const Transform& t, const Pose& p) {
        ExpectNear(t.position(), p.position);
        ExpectNear(t.lossyScale(), p.scale);
        ExpectNear(grandchild->position(), p.partPosition);
        EXPECT_NEAR(t.rotation().PlanarAngle(), p.angle, 1e-3f);
    }

    Transform* parent = nullptr;
    GameObject* helper = nullptr;
    Transform* grandchild = nullptr;
    Transform* sibling = nullptr;
};

TEST_F(DetachTest, ParentNullStaysWhereItWasAtStartWhileItsFormerSiblingsMove) {
    helper->AddComponent<ParentNull>();
    helper->SetActive(true);
    const Pose before = PoseOf(helper->transform());
    Frames(1);  // start
    EXPECT_EQ(helper->transform().parent(), nullptr);
    EXPECT_EQ(grandchild->parent(), &helper->transform());  // its children go with it
    ExpectPose(helper->transform(), before);

    const Vector3 siblingBefore = sibling->position();
    MoveParent(10);
    parent->SetRotation(Quaternion::AngleAxis(-70, {0, 0, 1}));
    Frames(1);
    ExpectPose(helper->transform(), before);
    EXPECT_EQ(sibling->parent(), parent);
    ExpectNear(sibling->position(), parent->TransformPoint({1, 0, 0}));
    EXPECT_GT((sibling->position() - siblingBefore).Length(), 5.f);
}

// ParentNullOnGameStarts and Test behave the same; each is checked with one table of steps.
template <class Helper>
class DetachOnActivationTest : public DetachTest {
  protected:
    DetachOnActivationTest() {
        // Never set up: only its event is used, raised as the first tap raises it.
        GameObject* body = rt.world().CreateObject("player");
        body->SetActive(false);
        player = body->AddComponent<PlayerManager>();
    }
    PlayerManager* player = nullptr;
};
using DetachOnActivationTypes = ::testing::Types<ParentNullOnGameStarts, Test>;
TYPED_TEST_SUITE(DetachOnActivationTest, DetachOnActivationTypes);

TYPED_TEST(DetachOnActivationTest, FollowsItsParentUntilThePlayerIsActivatedThenStays) {
    auto* c = this->helper->template AddComponent<TypeParam>();
    c->playerManager = this->player;
    this->helper->SetActive(true);
    this->Frames(1);  // start: subscribed, still a child
    Transform& t = this->helper->transform();

    this->MoveParent(5);
    EXPECT_EQ(t.parent(), this->parent);
    ExpectNear(t.position(), this->parent->TransformPoint({1, 0, 0}));

    const typename DetachTest::Pose atActivation = this->PoseOf(t);
    this->player->OnPlayerActivated.Raise();
    EXPECT_EQ(t.parent(), nullptr);
    this->ExpectPose(t, atActivation);

    this->MoveParent(5);
    this->ExpectPose(t, atActivation);
    ExpectNear(this->sibling->position(), this->parent->TransformPoint({1, 0, 0}));

    // A second activation finds it detached already and changes nothing.
    this->player->OnPlayerActivated.Raise();
    EXPECT_EQ(t.parent(), nullptr);
    EXPECT_EQ(this->grandchild->parent(), &t);
    this->ExpectPose(t, atActivation);
}

TYPED_TEST(DetachOnActivationTest, WithoutAPlayerItSaysSoAndStaysWithItsParent) {
    LogLines log;
    this->helper->template AddComponent<TypeParam>();
    this->helper->SetActive(true);
    this->Frames(1);
    const auto errors = log.Of(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'decoration'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("playerManager is not set"), std::string::npos) << errors[0];
    this->player->OnPlayerActivated.Raise();
    this->MoveParent(3);
    EXPECT_EQ(this->helper->transform().parent(), this->parent);
}

// ShaderLog in a scene read from content: the renderers' "shader" field names the shader, a
// renderer that sets none has the default one, and "" gives a material without a shader.
TEST(ShaderLog, WritesTheShaderOfItsRenderersMaterialOnePlainLineEach) {
    GameFixture game;
    LogLines log;
    std::string error;
    ASSERT_TRUE(game.rt.OpenContent(SF_TEST_DATA_DIR "/shader_log", &error)) << error;
    ASSERT_TRUE(game.rt.LoadScene(0, &error)) << error;
    game.Frames(3);
    EXPECT_EQ(log.Of(LogLevel::Plain), (std::vector<std::string>{
                                           "Shader : Unlit/Outline",       // a shape, named
                                           "Shader : Sprites/Default",     // a sprite, not set
                                           "Shader : ",                    // a label, ""
                                           "Shader : Particles/Additive",  // particles, named
                                       }));
    const auto errors = log.Of(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ShaderLog on 'bare'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("no renderer"), std::string::npos) << errors[0];
}

TEST(ShaderLog, AShaderTakenAwayByCodeLeavesNothingAfterTheColon) {
    GameFixture game;
    LogLines log;
    GameObject* go = game.rt.world().CreateObject("box");
    go->SetActive(false);
    auto* shape = go->AddComponent<ShapeRenderer>();
    ASSERT_NE(shape->material.shader(), nullptr);
    EXPECT_EQ(shape->material.shader()->name(), "Sprites/Default");
    shape->material.SetShader("");
    EXPECT_EQ(shape->material.shader(), nullptr);
    go->AddComponent<ShaderLog>();
    go->SetActive(true);
    game.Frames(1);
    EXPECT_EQ(log.Of(LogLevel::Plain), std::vector<std::string>{"Shader : "});
}

// The shipped level: the effects registry holds the scene's VfxManager, and the start marker
// behind the waiting body goes wherever the body is put until the first tap, then stays at the
// start point while the body falls away, fading as it goes, and is gone once the body is 2 m
// away.
TEST(ShippedSceneHelpers, TheStartMarkerStaysAtTheStartPointOnceThePlayerIsActivated) {
    LevelRun run;
    std::string error;
    ASSERT_TRUE(run.Start(1, &error)) << error;
    ASSERT_TRUE(FxService::Instance);
    ASSERT_TRUE(FxService::Instance->vfxManager);
    EXPECT_EQ(FxService::Instance->vfxManager.Get(), run.rt.world().FindComponent<VfxManager>());

    GameObject* marker = run.Find("player/startMarker");
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(marker->GetComponent<ParentNullOnGameStarts>(), nullptr);
    Transform& body = run.Player().transform();
    for (int i = 0; i < 30; ++i) run.Step();
    PlayerSpawner* spawn = run.rt.world().FindComponent<PlayerSpawner>();
    ASSERT_NE(spawn, nullptr);
    ExpectNear(body.position(), spawn->transform().position());  // the spawner has put it there
    EXPECT_EQ(marker->transform().parent(), &body);
    ExpectNear(marker->transform().position(), body.TransformPoint({0, 0, 0.05f}));

    run.TapDown("tapSurface");
    run.Step();
    run.TapUp("tapSurface");
    ASSERT_EQ(marker->transform().parent(), nullptr);
    const Vector3 left = marker->transform().position();
    auto* glow = marker->GetComponent<SpriteRenderer>();
    float lastAlpha = glow->color.a;
    bool faded = false;
    auto away = [&] {
        Vector3 d = body.position() - left;
        d.z = 0;
        return d.Length();
    };
    for (int i = 0; i < 600 && away() < 2.f; ++i) {
        run.Step();
        ExpectNear(marker->transform().position(), left);
        if (away() < 2.f) {
            EXPECT_NEAR(glow->color.a, 1 - away() / 2.f, 0.1f);
            faded = faded || glow->color.a < lastAlpha;
            lastAlpha = glow->color.a;
        }
    }
    ASSERT_GE(away(), 2.f) << "the body never left the start point";
    EXPECT_TRUE(faded);
    run.Step();
    EXPECT_FALSE(marker->activeInHierarchy());
}

}  // namespace
}  // namespace sf::test
