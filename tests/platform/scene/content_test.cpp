// The scene components load from content: fields, choices by name, and clear errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/particle_emitter.hpp"
#include "platform/scene/shape_renderer.hpp"
#include "platform/scene/sprite_renderer.hpp"
#include "platform/scene/ui.hpp"

namespace sf::test {
namespace {

namespace fs = std::filesystem;
// The build must define SF_TEST_DATA_DIR. Tests read this folder in place, so one that needs
// different content works on a copy.
const fs::path kContent = fs::path(SF_TEST_DATA_DIR) / "content";

// Finds a component by its object's content id. The result is null both when the object is missing
// and when it lacks a T, but only the missing object is recorded as a failure here.
template <class T>
T* On(Runtime& rt, const char* id) {
    GameObject* obj = rt.world().FindObjectByContentId(id);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so compiles only in
    // void functions.
    EXPECT_NE(obj, nullptr) << id;
    return obj ? obj->GetComponent<T>() : nullptr;
}

TEST(SceneContent, LoadsEveryDrawingAndUiField) {
    Runtime rt;
    std::string error;
    ASSERT_TRUE(rt.OpenContent(kContent, &error)) << error;
    ASSERT_TRUE(rt.LoadScene(0, &error)) << error;

    auto* platform = On<ShapeRenderer>(rt, "platform");
    EXPECT_EQ(platform->shape, ShapeKind::Box);
    EXPECT_EQ(platform->size, (Vector3{4, 1, 0}));
    EXPECT_EQ(platform->orderInLayer, 2);
    EXPECT_EQ(On<ShapeRenderer>(rt, "ball")->shape, ShapeKind::Circle);

    auto* flag = On<SpriteRenderer>(rt, "flag");
    EXPECT_EQ(flag->SpriteSize(), (Vector3{100, 50, 0}));  // read with no window
    // The 100 x 50 pixel picture covers 2 x 1 world units here, which is 50 pixels to a unit.
    Bounds b = flag->WorldBounds();
    EXPECT_EQ(b.center, (Vector3{-2, 2, 0}));
    EXPECT_EQ(b.size(), (Vector3{2, 1, 0}));

    auto* puff = On<ParticleEmitter>(rt, "puff");
    EXPECT_EQ(puff->burstCount, 8);
    EXPECT_EQ(puff->colors.size(), 2u);
    EXPECT_FALSE(puff->playOnEnable);

    auto* bar = On<Image>(rt, "bar");
    EXPECT_EQ(bar->fillDirection, ImageFill::RightToLeft);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f);
    EXPECT_EQ(On<RectTransform>(rt, "bar")->anchorMin, (Vector3{0, 1, 0}));
    auto* label = On<Text>(rt, "label");
    EXPECT_EQ(label->GetText(), "Level 3");
    EXPECT_EQ(label->alignment, TextAnchor::Left);
    EXPECT_EQ(On<Image>(rt, "start")->color, (Color{1, 0, 1, 1}));

    // The button's click runs its content binding.
    On<Button>(rt, "start")->onClick.Raise();
    // Raising the event directly needs no pointer input or layout; the binding's visible effect is
    // that the bar is switched off.
    EXPECT_FALSE(rt.world().FindObjectByContentId("bar")->activeSelf());
}

TEST(SceneContent, RefusesAnUnknownChoiceNamingTheField) {
    struct Case {
        const char* component;
        const char* expectedField;
    };
    // Two names that are not among the choices, and a number where a name is expected. The field
    // name also labels the case's temporary folder, so it must differ between cases.
    const Case cases[] = {
        {R"({"type": "ShapeRenderer", "shape": "Triangle"})", "shape"},
        {R"({"type": "Image", "fillDirection": "Radial"})", "fillDirection"},
        {R"({"type": "Text", "alignment": 3})", "alignment"},
    };
    for (const Case& c : cases) {
        fs::path root = fs::temp_directory_path() /
                        ("springfoot-scene-content-" + std::string(c.expectedField));
        // Also clears what an earlier run left behind when the ASSERT below returned before the
        // clean-up at the end of the loop.
        fs::remove_all(root);
        // The whole project is copied so that everything except the overwritten scene stays valid,
        // and opening it still succeeds.
        fs::copy(kContent, root, fs::copy_options::recursive);
        std::ofstream(root / "scenes/ui.json")
            << R"({"objects": [{"id": "thing", "components": [)" << c.component << "]}]}";
        Runtime rt;
        std::string error;
        ASSERT_TRUE(rt.OpenContent(root, &error)) << error;
        EXPECT_FALSE(rt.LoadScene(0, &error));
        EXPECT_NE(error.find(c.expectedField), std::string::npos) << error;
        EXPECT_NE(error.find("thing"), std::string::npos) << error;
        // A refused scene must leave nothing half-built in the world.
        EXPECT_EQ(rt.world().ObjectCount(), 0u);
        fs::remove_all(root);
    }
}

TEST(SceneContent, AMissingSpriteIsReportedNamingTheObjectAndTheFile) {
    std::vector<std::string> errors;
    // The sink captures `errors` by reference, so it must be replaced before that vector goes out
    // of scope.
    Log::SetSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    Runtime rt;
    // No content is opened here, so the test adds a scene by hand before it creates the object.
    rt.world().AddScene("test", "", 0);
    GameObject* obj = rt.world().CreateObject("ghost");
    auto* sprite = obj->AddComponent<SpriteRenderer>();
    sprite->sprite = "/nonexistent/ghost.png";
    sprite->SetUp();
    // Reset ahead of the assertions, since a failing ASSERT returns at once and would leave the
    // sink pointing at a dead vector. Only errors logged up to here are counted, and there must be
    // exactly one.
    Log::SetSink({});
    EXPECT_EQ(sprite->SpriteSize(), (Vector3{}));
    ASSERT_EQ(errors.size(), 1u);
    // The closing quote matters: the path contains "ghost.png" but not "ghost'", so the file name
    // alone cannot satisfy the check for the object's name.
    EXPECT_NE(errors[0].find("ghost'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("/nonexistent/ghost.png"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace sf::test
