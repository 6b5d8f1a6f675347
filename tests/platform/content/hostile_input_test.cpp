// Files a player or an attacker may hand the game: numbers beyond a double, NaN written as text,
// huge and tiny sizes, paths out of the content folder, empty and cut-short files, deep nesting.
// Each is refused with one clear line naming the file (and the object and field, for content),
// never a crash; the text read is never quoted back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/content/json_read.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/content/scripted_input.hpp"

namespace sf::test {

// A component whose fields carry limits, for the cases about values that are valid JSON and valid
// floats but beyond what the field allows. Probe covers the fields without a Range.
class Sturdy : public Component {
public:
    float speed = 0;
    int count = 0;
    // z is 0, below the minimum registered for size. The edge test still loads a size of two
    // numbers, so the range must not be applied to a z that the file leaves out.
    Vector3 size{1, 1, 0};
    std::vector<Vector3> outline;
    std::string sprite;
};

}  // namespace sf::test

using sf::test::Sturdy;

// Range and Path act on the field named just before them, so moving a line moves the rule to
// another field. For size and outline the range holds for each number, not for a length. speed has
// no Range and falls under the general limit of -1e6 to 1e6 that its case expects in the message.
SF_REGISTER(Sturdy) {
    t.Field("speed", &Sturdy::speed)
        .Field("count", &Sturdy::count)
        .Range(0, 100)
        .Field("size", &Sturdy::size)
        .Range(0.001, 1000)
        .Field("outline", &Sturdy::outline)
        .Range(-50, 50)
        .Field("sprite", &Sturdy::sprite)
        .Path();
}

namespace sf::test {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// An empty part is found in any text, so a case with an empty phrase would check nothing.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A content folder in the temporary directory that is removed with the object, so it has to
// outlive the loads that read from it.
class Folder {
public:
    explicit Folder(const Files& files) {
        static int n = 0;
        root_ = fs::temp_directory_path() / ("springfoot-hostile-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(root_);
        // Together these defaults are a folder that opens and loads. A case replaces one file, so
        // its refusal comes from that file and not from a gap elsewhere.
        Files all = {
            {"project.json", R"({"layers": ["Default"], "tags": ["Player"]})"},
            {"build.json", R"({"scenes": ["scenes/a.json"]})"},
            {"scenes/a.json", R"({"objects": [{"id": "a"}]})"},
        };
        for (auto& [k, v] : files) all[k] = v;
        for (auto& [name, text] : all) {
            fs::create_directories((root_ / name).parent_path());
            // Binary mode writes the bytes as given, which matters for the cases made of blanks,
            // line ends or cut-off text.
            std::ofstream(root_ / name, std::ios::binary) << text;
        }
    }
    ~Folder() { fs::remove_all(root_); }
    const fs::path& path() const { return root_; }

private:
    fs::path root_;
};

// Wraps one object's text into a whole scene. Nothing is checked or closed, so a broken object
// gives a broken scene on purpose.
std::string Scene(const std::string& object) { return R"({"objects": [)" + object + "]}"; }

struct BadContent {
    // Also becomes part of the gtest name, which allows only letters, digits and underscores, and
    // has to be unique within the suite.
    const char* name;
    Files files;
    std::vector<std::string> mentions;  // every text must appear in the error
};
// gtest finds this by argument type, so it has to stay in the namespace of BadContent. Without it
// a failure would print the raw bytes of the struct.
void PrintTo(const BadContent& c, std::ostream* out) { *out << c.name; }

// Each case breaks one file of a small content folder; opening the folder and loading its scene
// must give one error that names what is wrong.
class HostileContent : public ::testing::TestWithParam<BadContent> {};

TEST_P(HostileContent, IsRefusedNamingFileObjectAndField) {
    const BadContent& c = GetParam();
    Folder folder(c.files);
    Runtime rt;
    rt.world().AddScene("test", "", 0);
    std::string error;
    // Either step may be the one that refuses: project and build faults stop at OpenContent, and
    // scene faults get as far as LoadScene. The && keeps a scene from being loaded out of a folder
    // that failed to open.
    const bool loaded = rt.OpenContent(folder.path(), &error) && rt.LoadScene(0, &error);
    EXPECT_FALSE(loaded);
    for (const std::string& m : c.mentions) EXPECT_TRUE(Has(error, m)) << "wanted '" << m << "' in: " << error;
    // On Unix systems /etc/passwd normally starts with "root:", so finding that here would mean
    // that a path out of the folder had been followed and its text repeated.
    EXPECT_FALSE(Has(error, "root:")) << "file text was quoted: " << error;
    // The JSON library's own exception wording must not come through; messages are put in the
    // loader's words.
    EXPECT_FALSE(Has(error, "json.exception")) << error;
}

// Left open after the type: each case adds its fields and then closes the component, the list and
// the object with }]}.
const std::string kSturdy = R"({"id": "s", "components": [{"type": "Sturdy", )";

// The largest double is about 1.8e308, so 1e309 and 1e999 fail in the reader, while 1e38 is read
// and fails the range of its field. 4294967297 is 2^32 + 1: cut to 32 bits it would be 1, a valid
// layer, so the check has to come before the number is narrowed. 18446744073709551615 is 2^64 - 1,
// which would turn into -1 in a signed type. The two WholeNumber cases use Probe because its count
// has no Range, so the limits of int are what stops them.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileContent,
    ::testing::Values(
        // Numbers beyond a double anywhere in a file: refused by the reader, with the place.
        BadContent{"PositionBeyondADouble", {{"scenes/a.json", Scene(R"({"id": "a", "position": [1e999, 0]})")}},
                   {"scenes/a.json", "beyond the range of a double", "line 1, column"}},
        BadContent{"NegativeBeyondADouble", {{"scenes/a.json", Scene(R"({"id": "a", "position": [-1e999, 0]})")}},
                   {"scenes/a.json", "beyond the range of a double"}},
        BadContent{"FieldJustBeyondADouble", {{"scenes/a.json", Scene(kSturdy + R"("speed": 1e309}]})")}},
                   {"scenes/a.json", "beyond the range of a double"}},
        BadContent{"ProjectBeyondADouble", {{"project.json", R"({"fixedStep": 1e999})"}},
                   {"project.json", "beyond the range of a double"}},
        BadContent{"NanText", {{"scenes/a.json", Scene(R"({"id": "a", "position": [NaN, 0]})")}},
                   {"scenes/a.json", "malformed JSON at line 1"}},
        BadContent{"InfinityText", {{"scenes/a.json", Scene(kSturdy + R"("speed": Infinity}]})")}},
                   {"scenes/a.json", "malformed JSON"}},
        BadContent{"EmptyScene", {{"scenes/a.json", ""}}, {"scenes/a.json", "empty"}},
        BadContent{"BlankProject", {{"project.json", " \n\t"}}, {"project.json", "only blanks"}},
        BadContent{"TruncatedScene", {{"scenes/a.json", R"({"objects": [{"id": "a", "position": [1, )"}},
                   {"scenes/a.json", "ends too early"}},
        BadContent{"DeepScene", {{"scenes/a.json", R"({"objects": )" + std::string(5000, '[') + std::string(5000, ']') + "}"}},
                   {"scenes/a.json", "nested deeper"}},
        // In range for a double, out of range for the game.
        BadContent{"HugePosition", {{"scenes/a.json", Scene(R"({"id": "a", "position": [1e38, 0]})")}},
                   {"object 'a'", "field 'position'", "1e38", "-100000 to 100000"}},
        BadContent{"HugeRotation", {{"scenes/a.json", Scene(R"({"id": "a", "rotation": 1e30})")}},
                   {"object 'a'", "field 'rotation'", "-3600 to 3600"}},
        BadContent{"HugeScale", {{"scenes/a.json", Scene(R"({"id": "a", "scale": [1e20, 1]})")}},
                   {"object 'a'", "field 'scale'", "1e20", "-10000 to 10000"}},
        BadContent{"HugeNegativeScale", {{"scenes/a.json", Scene(R"({"id": "a", "scale": -1e30})")}},
                   {"field 'scale'", "-1e30"}},
        BadContent{"TinyScale", {{"scenes/a.json", Scene(R"({"id": "a", "scale": [1, 1e-30]})")}},
                   {"field 'scale'", "too small", "0.0001"}},
        BadContent{"LayerThatWouldWrap", {{"scenes/a.json", Scene(R"({"id": "a", "layer": 4294967297})")}},
                   {"field 'layer'", "4294967297", "0 to 31"}},
        BadContent{"FloatFieldHuge", {{"scenes/a.json", Scene(kSturdy + R"("speed": 3e38}]})")}},
                   {"component 'Sturdy'", "field 'speed'", "-1e6 to 1e6"}},
        BadContent{"WholeNumberAtTheTopOfSixtyFourBits",
                   {{"scenes/a.json", Scene(R"({"id": "p", "components": [{"type": "Probe", "count": 18446744073709551615}]})")}},
                   {"field 'count'", "18446744073709551615", "-2147483648 to 2147483647"}},
        BadContent{"WholeNumberAsHugeDecimal",
                   {{"scenes/a.json", Scene(R"({"id": "p", "components": [{"type": "Probe", "count": 1e300}]})")}},
                   {"field 'count'", "1e300", "out of range"}},
        BadContent{"CountAboveItsRange", {{"scenes/a.json", Scene(kSturdy + R"("count": 101}]})")}},
                   {"field 'count'", "0 to 100"}},
        BadContent{"SizeTooSmall", {{"scenes/a.json", Scene(kSturdy + R"("size": [1, 1e-9]}]})")}},
                   {"field 'size'", "0.001 to 1000"}},
        BadContent{"OutlinePointTooFar", {{"scenes/a.json", Scene(kSturdy + R"("outline": [[0, 0], [1, 1], [1e9, 0]]}]})")}},
                   {"field 'outline[2]'", "-50 to 50"}},
        BadContent{"FixedStepTiny", {{"project.json", R"({"fixedStep": 1e-9})"}}, {"project.json", "fixedStep", "0.001 to 0.1"}},
        BadContent{"MaximumDeltaHuge", {{"project.json", R"({"maximumDeltaTime": 1e30})"}},
                   {"project.json", "maximumDeltaTime", "0.001 to 1"}},
        BadContent{"GravityHuge", {{"project.json", R"({"gravity": [0, -3e38]})"}}, {"project.json", "gravity", "-1000 to 1000"}},
        BadContent{"ResolutionHuge", {{"project.json", R"({"referenceResolution": [18446744073709551615, 1920]})"}},
                   {"project.json", "referenceResolution", "1 to 4096"}},
        // Paths that leave the content folder; the file they name is never read.
        BadContent{"BuildNamesAFileOutside", {{"build.json", R"({"scenes": ["../../../../etc/passwd"]})"}},
                   {"build.json", "scene 0", "leaves the content folder"}},
        BadContent{"BuildNamesAnAbsolutePath", {{"build.json", R"({"scenes": ["/etc/passwd"]})"}},
                   {"build.json", "leaves the content folder"}},
        BadContent{"PrefabOutside", {{"scenes/a.json", Scene(R"({"id": "p", "prefab": "../../../../etc/passwd"})")}},
                   {"object 'p'", "leaves the content folder"}},
        BadContent{"PrefabThroughAFolderAndBack", {{"scenes/a.json", Scene(R"({"id": "p", "prefab": "scenes/../../x.json"})")}},
                   {"object 'p'", "leaves the content folder"}},
        BadContent{"AssetOutside",
                   {{"scenes/a.json", Scene(R"({"id": "p", "components": [{"type": "Probe", "value": {"asset": "../../../etc/passwd"}}]})")}},
                   {"field 'value'", "not an asset name"}},
        BadContent{"PathFieldOutside", {{"scenes/a.json", Scene(kSturdy + R"("sprite": "../../secret.png"}]})")}},
                   {"field 'sprite'", "leaves the content folder"}},
        BadContent{"FontOutside", {{"project.json", R"({"font": "/usr/share/fonts/x.ttf"})"}}, {"project.json", "font", "leaves"}},
        BadContent{"SceneIsAFolder", {{"build.json", R"({"scenes": ["scenes"]})"}}, {"build.json", "scene 0", "does not exist"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the cases above: limits are inclusive, so values exactly on them must load.
// If a limit is changed, this test and the matching refusal have to change together.
TEST(HostileContentOk, NumbersAtTheEdgesOfTheirRangesLoad) {
    // One outline point, [-50, 50], touches both ends of its range. The scale holds the smallest
    // accepted size, 1e-4 with a minus sign, and a plain 0: zero is allowed, although a non-zero
    // value nearer to it, such as 1e-30, is refused as too small.
    Folder folder({{"scenes/a.json",
                    Scene(R"({"id": "a", "position": [-1e5, 1e5], "rotation": 3600, "scale": [0, -1e-4, 1e4],
                              "components": [{"type": "Sturdy", "speed": -1e6, "count": 100, "size": [0.001, 1000],
                                              "outline": [[-50, 50]], "sprite": "art/a.png"}]})")},
                   {"project.json", R"({"fixedStep": 0.001, "maximumDeltaTime": 1, "gravity": [0, -1000]})"}});
    Runtime rt;
    std::string error;
    ASSERT_TRUE(rt.OpenContent(folder.path(), &error)) << error;
    ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
    GameObject* a = rt.world().FindObjectByContentId("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->transform().localScale(), (Vector3{0, -1e-4f, 1e4f}));
    EXPECT_FLOAT_EQ(a->GetComponent<Sturdy>()->speed, -1e6f);
    // Shows that the project's fixedStep reaches the runtime's clock and is not merely accepted.
    EXPECT_FLOAT_EQ(rt.clock().fixedDeltaTime, 0.001f);
}

TEST(ContentPaths, StayInsideTheContentFolder) {
    // PathProblem returns a description, and an empty one means the path is fine. 'a/..' does not
    // climb out, but it names the content folder itself and no file in it. The last entry reads
    // a\..\x: backslashes separate folders on Windows, so it is refused everywhere.
    for (const char* bad : {"", "/etc/passwd", "../x.json", "a/../../x.json", "a/..", "..", "a\\..\\x"})
        EXPECT_FALSE(ContentLibrary::PathProblem(bad).empty()) << "'" << bad << "' was accepted";
    // Two dots count as a step up only when they are a whole part of the path; inside a name like
    // 'a..b' they are ordinary characters, and so is a leading dot.
    for (const char* good : {"scenes/a.json", "a..b/c.json", "art/.hidden.png", "x"})
        EXPECT_TRUE(ContentLibrary::PathProblem(good).empty()) << "'" << good << "': " << ContentLibrary::PathProblem(good);
}

// The one reading path, on its own: every failure is an error with the name and a place, and
// never the text that was read.
struct BadText {
    // Ends up in the gtest name, so the same rules apply as for BadContent: letters, digits and
    // underscores, with no repeats in a suite.
    const char* name;
    std::string text;
    // A phrase that the error must contain. It is one piece of the message, so the rest of the
    // wording can change freely.
    std::string says;
};
// Keeps whole input texts out of the test output; the deep case alone is 600 brackets.
void PrintTo(const BadText& c, std::ostream* out) { *out << c.name; }

class HostileJson : public ::testing::TestWithParam<BadText> {};

TEST_P(HostileJson, IsRefusedWithoutQuotingTheText) {
    // Starts as a number, so the null check below proves that a failed Parse clears the result and
    // does not just leave it untouched.
    json_read::Json out = 5;
    std::string error;
    EXPECT_FALSE(json_read::Parse(GetParam().text, "the file", out, &error));
    EXPECT_TRUE(out.is_null());
    // rfind with position 0 looks only at the start of the text, so this means that the error
    // begins with the name passed to Parse.
    EXPECT_EQ(error.rfind("the file: ", 0), 0u) << error;
    EXPECT_TRUE(Has(error, GetParam().says)) << error;
    // A marker word planted in several of the texts, often right beside the fault, where a parser
    // would be most likely to quote it.
    EXPECT_FALSE(Has(error, "s3cret")) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileJson,
    ::testing::Values(BadText{"BeyondADouble", R"({"a": 1e999, "k": "s3cret"})", "beyond the range of a double"},
                      BadText{"NegativeBeyondADouble", "[-1e999]", "beyond the range"},
                      BadText{"JustBeyondADouble", "1.8e308", "beyond the range"},
                      BadText{"NanText", R"({"k": "s3cret", "a": NaN})", "line 1, column"},
                      BadText{"NanTextAfterTheKey", "{\"k\":\n s3cret}", "line 2"},
                      BadText{"Empty", "", "empty"},
                      BadText{"Truncated", R"({"k": "s3cret)", "ends too early"},
                      BadText{"TruncatedList", "[1, 2,", "ends too early"},
                      BadText{"Deep", std::string(300, '[') + std::string(300, ']'), "nested deeper than 256"},
                      BadText{"TwoDocuments", "{} {}", "malformed JSON"},
                      BadText{"ControlCharacter", "\"s3cret\x01\"", "malformed JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each path is refused for what it is or how large it is. The folder, the missing file and the
// device must be told apart in the message.
TEST(HostileJsonFiles, FoldersDevicesAndHugeFilesAreRefusedUnread) {
    json_read::Json out;
    std::string error;
    EXPECT_FALSE(json_read::ReadFile("/nonexistent/x.json", "x.json", out, &error));
    EXPECT_TRUE(Has(error, "does not exist")) << error;
    EXPECT_FALSE(json_read::ReadFile(fs::temp_directory_path(), "tmp", out, &error));
    EXPECT_TRUE(Has(error, "folder")) << error;
    // /dev/zero never ends, so it has to be turned away by its kind; trying to read all of it
    // would not finish.
    EXPECT_FALSE(json_read::ReadFile("/dev/zero", "zero", out, &error));
    EXPECT_TRUE(Has(error, "not a regular file")) << error;
    const fs::path big = fs::temp_directory_path() / ("springfoot-big-" + std::to_string(::getpid()) + ".json");
    // A valid empty list padded to 2002 bytes, so nothing but its size can be at fault.
    std::ofstream(big) << "[" << std::string(2000, ' ') << "]";
    json_read::Limits small;
    small.maxBytes = 1000;
    EXPECT_FALSE(json_read::ReadFile(big, "big.json", out, &error, small));
    EXPECT_TRUE(Has(error, "larger than 1000 bytes")) << error;
    // The same file loads under the default limits, which proves that the refusal above came from
    // the limit of 1000.
    EXPECT_TRUE(json_read::ReadFile(big, "big.json", out, &error)) << error;
    fs::remove(big);
}

// Scripted input (--input): the whole file is refused, naming the event and what is wrong.
class HostileScript : public ::testing::TestWithParam<BadText> {};

// Reads the text directly, without a file; "input.json" serves only as the name in messages.
TEST_P(HostileScript, IsRefusedNamingTheEvent) {
    ScriptedInput script;
    std::string error;
    EXPECT_FALSE(script.Parse(GetParam().text, "input.json", &error));
    // The texts built by Events start with a valid event, so a size of 0 shows that nothing read
    // before the fault is kept.
    EXPECT_EQ(script.size(), 0u);
    EXPECT_EQ(error.rfind("input.json: ", 0), 0u) << error;
    EXPECT_TRUE(Has(error, GetParam().says)) << error;
}

// Puts the case's event second, after a good one. Events count from 0, which is why the messages
// say 'event 1'.
std::string Events(const std::string& event) { return R"({"events": [{"frame": 0, "key": "A", "down": true}, )" + event + "]}"; }

// 18446744073709551616 is 2^64, one more than an unsigned 64 bit number can hold, while the frame
// in FrameHuge just fits and is refused all the same. Pointer 4294967297 would become 1 if cut to
// 32 bits, a valid id, so it has to be checked at full width. A misspelt or extra field is an
// error and is not skipped. The last two cases concern recordedBy, which must be an object whose
// processor is text.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileScript,
    ::testing::Values(
        BadText{"FrameBeyondADouble", Events(R"({"frame": 1e999, "key": "D", "down": true})"), "beyond the range"},
        BadText{"FrameNegative", Events(R"({"frame": -1, "key": "D", "down": true})"), "event 1: needs a \"frame\""},
        BadText{"FrameBeyondSixtyFourBits", Events(R"({"frame": 18446744073709551616, "key": "D", "down": true})"),
                "event 1: needs a \"frame\""},
        BadText{"FrameHuge", Events(R"({"frame": 18446744073709551615, "key": "D", "down": true})"), "event 1"},
        BadText{"FrameWithAFraction", Events(R"({"frame": 1.5, "key": "D", "down": true})"), "event 1"},
        BadText{"PointerIdHuge", Events(R"({"frame": 1, "pointer": 4294967297, "x": 0.5, "y": 0.5, "down": true})"),
                "\"pointer\" must be a whole number from 0 to 63"},
        BadText{"PointerNanText", Events(R"({"frame": 1, "pointer": 1, "x": NaN, "y": 0.5, "down": true})"), "malformed JSON"},
        BadText{"PointerXBeyondRange", Events(R"({"frame": 1, "pointer": 1, "x": 1e300, "y": 0.5, "down": true})"),
                "pointer x and y run from 0 to 1"},
        BadText{"MoveNotASwitch", Events(R"({"frame": 1, "pointer": 1, "x": 0, "y": 0, "down": true, "move": 1})"),
                "\"move\" must be true or false"},
        BadText{"UnknownField", Events(R"({"frame": 1, "key": "D", "down": true, "repeat": 3})"), "unknown field \"repeat\""},
        BadText{"KeyAndPointer", Events(R"({"frame": 1, "key": "D", "pointer": 0, "x": 0, "y": 0, "down": true})"),
                "both"},
        BadText{"Empty", "", "empty"},
        BadText{"Truncated", R"({"events": [{"frame": 1, )", "ends too early"},
        BadText{"NotAList", R"({"events": 3})", "expected {\"events\""},
        BadText{"OriginNotAnObject", R"({"recordedBy": "arm64", "events": []})", "\"recordedBy\" must be"},
        BadText{"OriginProcessorNotText", R"({"recordedBy": {"processor": 64}, "events": []})", "\"recordedBy\" must be"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostileScriptOk, TheLargestFrameAndPointerLoad) {
    ScriptedInput script;
    std::string error;
    // 10^12 is a frame that still loads and 63 is the highest pointer id. x at 1 and y at 0 show
    // that both ends of the pointer range are included.
    ASSERT_TRUE(script.Parse(R"({"events": [{"frame": 1000000000000, "pointer": 63, "x": 1, "y": 0, "down": true}]})",
                             "input.json", &error))
        << error;
    EXPECT_EQ(script.size(), 1u);
}

// A recording names the processor and the build that made it, and reads back with them, so a
// replay on another processor can say so.
TEST(RecordedInput, NamesTheProcessorAndBuildThatRecordedIt) {
    InputRecorder recorder;
    // Only the build is set by hand; the processor is expected to reach the file without the test
    // giving it.
    recorder.origin.build = "abc123 GNU 12";
    recorder.Record(5, {InputEvent::Type::KeyDown, Key::D}, 100, 100);
    const fs::path file = fs::temp_directory_path() / ("springfoot-record-" + std::to_string(::getpid()) + ".json");
    std::string error;
    // Save and Load are checked against each other, so a change to the format has to be made on
    // both sides.
    ASSERT_TRUE(recorder.Save(file, &error)) << error;
    ScriptedInput script;
    ASSERT_TRUE(script.Load(file, &error)) << error;
    // Removed before the checks, since what was read is held in script by now.
    fs::remove(file);
    EXPECT_EQ(script.size(), 1u);
    EXPECT_EQ(script.origin().processor, ThisProcessor());
    // This fails on a processor that ThisProcessor has no name for, so a port to a new one shows
    // up here.
    EXPECT_NE(std::string(ThisProcessor()), "unknown");
    EXPECT_EQ(script.origin().build, "abc123 GNU 12");

    // Parses into the script that was just loaded, so an empty processor afterwards means that
    // Parse replaces the old origin and does not let it stay. A file without recordedBy is still
    // accepted.
    ASSERT_TRUE(script.Parse(R"({"events": []})", "old.json", &error)) << error;  // from before recordings said
    EXPECT_EQ(script.origin().processor, "");
}

}  // namespace
}  // namespace sf::test
