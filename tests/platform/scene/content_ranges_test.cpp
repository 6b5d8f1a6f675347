// The runtime components refuse numbers that would break physics, the clock or the layout, with
// the range in the message, and a huge or tiny object never reaches the physics engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/runtime.hpp"
#include "platform/scene/physics.hpp"

namespace sf::test {
namespace {

namespace fs = std::filesystem;

// Gives one test its own content folder on disk and removes it on destruction. The tests declare
// it before their Runtime, so the Runtime is destroyed first and the folder outlives it.
class Content {
public:
    // `objects` is pasted as it stands between the brackets of the scene's JSON array, so pass one
    // or more comma-separated objects without the brackets.
    explicit Content(const std::string& objects) {
        static int n = 0;
        // The process id keeps test processes running side by side apart, and the counter does the
        // same for several instances within one process.
        root_ = fs::temp_directory_path() / ("springfoot-ranges-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        // A run that ended before its destructor may have left a folder under a reused process id,
        // so the path is cleared before it is filled.
        fs::remove_all(root_);
        fs::create_directories(root_ / "scenes");
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // flushed and complete when the constructor returns.
        std::ofstream(root_ / "project.json") << R"({"layers": ["Default"], "tags": ["MainCamera"]})";
        std::ofstream(root_ / "build.json") << R"({"scenes": ["scenes/a.json"]})";
        std::ofstream(root_ / "scenes/a.json") << R"({"objects": [)" + objects + "]}";
    }
    ~Content() { fs::remove_all(root_); }
    const fs::path& path() const { return root_; }

private:
    fs::path root_;
};

// One refused number. `name` also becomes the suffix of the generated test's name, so it must be
// unique in the list and hold only letters, digits or underscores.
struct RangeCase {
    const char* name;
    std::string component;  // one component of the object "x"
    // Both are matched as text in the error: `field` may carry an index, as in "points[2]", and
    // `range` is written the way the message words it, "low to high".
    std::string field, range;
};
// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; without it
// a failure would dump the struct's bytes.
void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

class ComponentRange : public ::testing::TestWithParam<RangeCase> {};

// The project itself is valid, so opening it must succeed; the refusal has to come from loading
// the scene. Object, field and range are looked for separately, which leaves the wording between
// them free to change.
TEST_P(ComponentRange, IsRefusedWithTheRange) {
    Content content(R"({"id": "x", "components": [)" + GetParam().component + "]}");
    Runtime rt;
    std::string error;
    ASSERT_TRUE(rt.OpenContent(content.path(), &error)) << error;
    EXPECT_FALSE(rt.LoadScene(0, &error));
    EXPECT_NE(error.find("object 'x'"), std::string::npos) << error;
    EXPECT_NE(error.find("field '" + GetParam().field + "'"), std::string::npos) << error;
    EXPECT_NE(error.find("from " + GetParam().range), std::string::npos) << error;
}

// Each case puts one number out of range and keeps its neighbours acceptable, so the message can
// only be about that field. The huge values still fit their types: 3e38 is below the largest float
// and 2147483647 is the largest 32-bit int, so it is the range check that must catch them, not an
// overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentRange,
    ::testing::Values(
        RangeCase{"BoxHuge", R"({"type": "BoxCollider", "size": [3e38, 1]})", "size", "0.001 to 100000"},
        RangeCase{"BoxTiny", R"({"type": "BoxCollider", "size": [1, 1e-9]})", "size", "0.001 to 100000"},
        RangeCase{"CircleHuge", R"({"type": "SphereCollider", "radius": 1e30})", "radius", "0.001 to 100000"},
        RangeCase{"CapsuleHeightHuge", R"({"type": "CapsuleCollider", "radius": 1, "height": 1e30})", "height",
                  "0 to 100000"},
        RangeCase{"PolygonFar", R"({"type": "PolygonCollider", "points": [[0, 0], [1, 0], [0, 1e30]]})", "points[2]",
                  "-100000 to 100000"},
        RangeCase{"OffsetFar", R"({"type": "BoxCollider", "center": [1e20, 0]})", "center", "-100000 to 100000"},
        RangeCase{"MassZero", R"({"type": "Rigidbody", "mass": 0})", "mass", "0.001 to 100000"},
        RangeCase{"DragNegative", R"({"type": "Rigidbody", "drag": -1})", "drag", "0 to 1000"},
        RangeCase{"FrictionHuge", R"({"type": "BoxCollider", "friction": 1e30})", "friction", "0 to 1000"},
        RangeCase{"CameraSizeZero", R"({"type": "Camera", "orthographicSize": 0})", "orthographicSize", "0.01 to 100000"},
        RangeCase{"BlendNegative", R"({"type": "CameraRig", "blendSeconds": -1})", "blendSeconds", "0 to 1000"},
        RangeCase{"FontHuge", R"({"type": "Text", "fontSize": 1e9})", "fontSize", "1 to 1000"},
        RangeCase{"CanvasHuge", R"({"type": "Canvas", "referenceWidth": 2147483647})", "referenceWidth", "0 to 4096"},
        RangeCase{"RectFar", R"({"type": "RectTransform", "sizeDelta": [1e9, 10]})", "sizeDelta", "-100000 to 100000"},
        RangeCase{"ParticlesMany", R"({"type": "ParticleEmitter", "maxParticles": 2147483647})", "maxParticles",
                  "0 to 10000"},
        RangeCase{"BurstNegative", R"({"type": "ParticleEmitter", "burstCount": -5})", "burstCount", "0 to 10000"},
        RangeCase{"PixelsPerUnitTiny", R"({"type": "SpriteRenderer", "pixelsPerUnit": 1e-6})", "pixelsPerUnit",
                  "1 to 10000"},
        RangeCase{"WorldTextHuge", R"({"type": "TextLabel", "size": 1e6})", "size", "0.01 to 100"}),
    [](const auto& info) { return std::string(info.param.name); });

// Scales multiply down a hierarchy: each one in range, the product not. The physics world
// refuses the shape with an error; the scene plays on, and nothing aborts.
TEST(ComponentRangeDeep, AShapeScaledBeyondWhatPhysicsTakesIsLeftOutWithAnError) {
    std::string nested = R"({"id": "body", "position": [0, 3], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]})";
    // Each pass wraps the previous text in a parent, so s0 ends up directly around the body and s2
    // outermost. The x scales multiply to 10000 * 10000 * 10000 = 1e12, while y stays at 1.
    for (int i = 0; i < 3; ++i) nested = R"({"id": "s)" + std::to_string(i) + R"(", "scale": [10000, 1], "children": [)" + nested + "]}";
    // The floor is a sibling of the scaled chain, not part of it, and serves as the control: its
    // shape must still be made.
    Content content(nested + R"(, {"id": "floor", "components": [{"type": "BoxCollider", "size": [10, 1]}]})");
    Runtime rt;
    std::string error;
    ASSERT_TRUE(rt.OpenContent(content.path(), &error)) << error;
    ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
    // Half a second of play, so that frames also run with a body whose collider has no shape.
    for (int i = 0; i < 30; ++i) rt.Frame(1.f / 60);
    auto* box = rt.world().FindObjectByContentId("body")->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    // The component itself stays on its object; kNoId shows that no physics shape stands behind
    // it.
    EXPECT_EQ(box->shapeId(), kNoId) << "a 1e12 m box reached the physics world";
    EXPECT_NE(rt.world().FindObjectByContentId("floor")->GetComponent<BoxCollider>()->shapeId(), kNoId);
}

}  // namespace
}  // namespace sf::test
