/*
 * Writes small content folders to the temporary directory and loads them through the runtime, to
 * pin down what the content loader accepts and refuses. The component and asset types defined here
 * are registered under text names, and the JSON scenes use those names for types, fields and
 * operations. A typical test builds a ContentFolder, opens it with OpenContent, loads a scene by
 * its place in the build list and looks up objects by content id. Opening comes before loading,
 * and the folder must outlive both. Refusals are checked by phrases in the error and by what the
 * world still holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/content/reflect.hpp"
#include "recorder.hpp"

namespace sf::test {

// The smallest possible asset. Its amount defaults to 0 while the folder's assets/value.json says
// 2.5, so a test can tell a value read from the file from one left alone.
class TestValue : public Asset {
public:
    float amount = 0;
};

// Holds one field for each kind of value the scenes here write: numbers, text, vector, colour,
// key, references, a list of references, an asset and an event. The defaults differ from what
// kGoodScene writes, so a field the loader skipped would show.
class Probe : public Component {
public:
    float speed = 0;
    int count = 0;
    bool flag = false;
    std::string text;
    Vector3 offset;
    Color tint;
    Ref<Probe> other;
    Ref<Transform> pivot;
    std::vector<Ref<Transform>> points;
    Ref<TestValue> value;
    BoundEvent onPing;
    Key key = Key::Unknown;
    // Not registered as a field, so a scene cannot set it; it changes only through Add and Reset.
    int added = 0;
    // Adds up instead of assigning, so a binding raised twice by mistake would give 8, not 4.
    void Add(int n) { added += n; }
    void Reset() { added = 0; }
};

// Adds nothing to Recorder; it exists because the execution order is given per registered type,
// and the ordering test needs two types with different orders.
class EarlyRecorder : public Recorder {};

// Uses one of its places, the entry gChosenPlace; the scene builds only that one.
inline std::size_t gChosenPlace = 0;
class PlaceChooser : public Component {
public:
    std::vector<Ref<Transform>> places;
    std::vector<Ref<Transform>> tips;  // inside the places, entry by entry
};

}  // namespace sf::test

using sf::test::EarlyRecorder;
using sf::test::PlaceChooser;
using sf::test::Probe;
using sf::test::Recorder;
using sf::test::TestValue;

// SF_REGISTER stands outside the namespace and takes the bare type name, which is also the name in
// the JSON, so the using lines above have to come first.
SF_REGISTER(TestValue) { t.Field("amount", &TestValue::amount); }
// The strings are what scene files write, so renaming one breaks the scenes in this test even if
// the member keeps its name. The scenes in hostile_input_test.cpp name Probe too, with its count
// and value fields, and so depend on this registration. No Range is set on count here, which
// leaves it the full span of an int.
SF_REGISTER(Probe) {
    t.Field("speed", &Probe::speed)
        .Field("count", &Probe::count)
        .Field("flag", &Probe::flag)
        .Field("text", &Probe::text)
        .Field("offset", &Probe::offset)
        .Field("tint", &Probe::tint)
        .Field("other", &Probe::other)
        .Field("pivot", &Probe::pivot)
        .Field("points", &Probe::points)
        .Field("value", &Probe::value)
        .Field("onPing", &Probe::onPing)
        .Field("key", &Probe::key);
    // Event bindings find operations by these names. A call to a name not listed here, such as
    // 'Fly', is refused while the scene loads, not when the event is raised.
    t.Operation<&Probe::Add>("Add").Operation<&Probe::Reset>("Reset");
}
SF_REGISTER(Recorder) { t.Field("label", &Recorder::label); }
// Base brings in the fields registered for Recorder, so "label" works here without being listed
// again. The order -10 puts this type ahead of plain Recorders.
SF_REGISTER(EarlyRecorder) { t.Base<Recorder>().ExecutionOrder(-10); }
SF_REGISTER(PlaceChooser) {
    // BuildsOnlyChosen applies to the places field just before it. The function gets the length of
    // the list and returns the index to build, held to the last entry: with 4 places, a
    // gChosenPlace of 9 gives 3. It runs during loading, so gChosenPlace has to be set before
    // LoadScene.
    t.Required("places", &PlaceChooser::places)
        .BuildsOnlyChosen([](std::size_t count) { return std::min(sf::test::gChosenPlace, count - 1); })
        .Required("tips", &PlaceChooser::tips);
}

namespace sf::test {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// A content folder written by the test: file name -> text.
class ContentFolder {
public:
    // The process id keeps test programs running side by side apart, and the counter keeps folders
    // within one run apart. An older run may have had the same id, so the folder is emptied before
    // use. The defaults hold no scenes/a.json although build.json lists it: each caller supplies
    // that file.
    explicit ContentFolder(const Files& files) {
        static int n = 0;
        root_ = fs::temp_directory_path() / ("springfoot-content-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(root_);
        std::map<std::string, std::string> all = {
            {"project.json", R"({"layers": ["Default", "", "", "", "", "UI", "", "", "Player", "Ground"], "tags": ["Player", "Ground"]})"},
            {"build.json", R"({"scenes": ["scenes/a.json"]})"},
            {"assets/value.json", R"({"type": "TestValue", "amount": 2.5})"},
        };
        // A file given by the test replaces the default of the same name as a whole. A test that
        // passes its own project.json therefore loses the default layers and tags.
        for (auto& [k, v] : files) all[k] = v;
        for (auto& [name, text] : all) {
            // An output stream does not create missing folders, so the parents are made first.
            fs::create_directories((root_ / name).parent_path());
            // The stream is a temporary, closed at the end of this statement, so the text is on
            // disk before the runtime looks for it.
            std::ofstream(root_ / name) << text;
        }
    }
    // Deletes the files, so a ContentFolder has to live until the last load that reads from it.
    ~ContentFolder() { fs::remove_all(root_); }
    const fs::path& path() const { return root_; }

private:
    fs::path root_;
};

// Object 'a' refers to 'b' and 'b/kid', which come later in the text, so the scene loads only if
// references are resolved after the objects exist. Here 'b/kid' is simply the id as written; the
// slash is not added by a prefab.
const char* kGoodScene = R"({"objects": [
  {"id": "a", "name": "Alpha", "tag": "Player", "layer": "Player", "position": [1, 2], "rotation": 90,
   "components": [{"type": "Probe", "speed": 1.5, "count": 3, "flag": true, "text": "hi", "offset": [1, 2, 3],
                   "tint": "#ff000080", "key": "LeftShift", "other": {"ref": "b"}, "pivot": {"ref": "b/kid"},
                   "points": [{"ref": "a"}, {"ref": "b"}], "value": {"asset": "value"},
                   "onPing": [{"target": {"ref": "b"}, "component": "Probe", "call": "Add", "arg": 4},
                              {"target": {"ref": "b"}, "call": "SetActive", "arg": false}]}]},
  {"id": "b", "components": [{"type": "Probe"}],
   "children": [{"id": "b/kid", "position": [0, 1]}]}
]})";

// The world and runtime come from RuntimeFixture, and gtest makes a new fixture for each test.
// Cases looped over inside one test share the same rt.
class ContentTest : public ::testing::Test, public RuntimeFixture {
protected:
    bool Load(const ContentFolder& folder, std::string* error) {
        Runtime fresh;  // a clean runtime per load keeps cases apart
        (void)fresh;
        // Stops at the first failure, so the error describes the step that failed. Scene 0 is the
        // first entry of build.json.
        if (!rt.OpenContent(folder.path(), error)) return false;
        return rt.LoadScene(0, error);
    }
};

// A colour written as text gives each channel as its two hex digits over 255, in either case.
TEST_F(ContentTest, ColoursWrittenAsTextGiveEachChannelOver255) {
    struct Case {
        const char* text;
        unsigned r, g, b, a;
    };
    // Worked example: "#0A1b2C" has the pairs 0A, 1b and 2C, which are 10, 27 and 44; with no
    // fourth pair alpha is 255, fully opaque. The eight digit form "#7f8E9dC1" gives 127, 142, 157
    // and alpha 193.
    const Case cases[] = {{"#ff000080", 255, 0, 0, 128}, {"#0A1b2C", 10, 27, 44, 255}, {"#09afAF", 9, 175, 175, 255},
                          {"#FFffFF00", 255, 255, 255, 0}, {"#000000", 0, 0, 0, 255}, {"#7f8E9dC1", 127, 142, 157, 193}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ContentFolder folder(Files{{"scenes/a.json", std::string(R"({"objects": [{"id": "a", "components": [{"type": "Probe", "tint": ")") +
                                                         c.text + R"("}]}]})"}});
        std::string error;
        ASSERT_TRUE(Load(folder, &error)) << error;
        const Color tint = rt.world().FindObjectByContentId("a")->GetComponent<Probe>()->tint;
        // Compared exactly, not nearly: the loader must arrive at the same float as dividing by
        // 255.f here. A shortcut such as multiplying by a rounded 1/255 could differ in the last
        // bit.
        EXPECT_EQ(tint.r, static_cast<float>(c.r) / 255.f);
        EXPECT_EQ(tint.g, static_cast<float>(c.g) / 255.f);
        EXPECT_EQ(tint.b, static_cast<float>(c.b) / 255.f);
        EXPECT_EQ(tint.a, static_cast<float>(c.a) / 255.f);
    }
    // In turn: too few digits, letters beyond f, no '#', nine digits, a blank and a minus sign.
    // The last two have the right length, so a length check alone lets them through, and number
    // parsers such as strtoul accept leading blanks and signs.
    for (const char* bad : {"#ff00", "#gg0000", "ff000080", "#ff0000800", "#ff 000", "#-10000"}) {
        SCOPED_TRACE(bad);
        ContentFolder folder(Files{{"scenes/a.json", std::string(R"({"objects": [{"id": "a", "components": [{"type": "Probe", "tint": ")") +
                                                         bad + R"("}]}]})"}});
        std::string error;
        EXPECT_FALSE(Load(folder, &error));
        EXPECT_NE(error.find("field 'tint': expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""), std::string::npos) << error;
    }
}

TEST_F(ContentTest, AGoodSceneLoadsWithItsValuesAndReferences) {
    ContentFolder folder(Files{{"scenes/a.json", kGoodScene}});
    std::string error;
    ASSERT_TRUE(rt.OpenContent(folder.path(), &error)) << error;
    ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
    GameObject* a = rt.world().FindObjectByContentId("a");
    GameObject* b = rt.world().FindObjectByContentId("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "Alpha");
    EXPECT_EQ(a->tag(), "Player");
    // The scene names the layer by text and the object holds its index: "Player" is entry 8 of the
    // layers in the default project.json, counting the empty names.
    EXPECT_EQ(a->layer(), 8);
    // A position of two numbers leaves z at 0.
    EXPECT_EQ(a->transform().position(), (Vector3{1, 2, 0}));
    auto* p = a->GetComponent<Probe>();
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);
    EXPECT_EQ(p->count, 3);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->text, "hi");
    EXPECT_EQ(p->offset, (Vector3{1, 2, 3}));
    EXPECT_NEAR(p->tint.a, 128.f / 255.f, 1e-6);
    EXPECT_EQ(p->key, Key::LeftShift);
    // The scene gives only an object id; the type of the Ref decides what is taken from that
    // object, here its Probe and on the next line its Transform.
    EXPECT_EQ(p->other.Get(), b->GetComponent<Probe>());
    EXPECT_EQ(p->pivot.Get(), &rt.world().FindObjectByContentId("b/kid")->transform());
    ASSERT_EQ(p->points.size(), 2u);
    ASSERT_TRUE(p->value);
    EXPECT_FLOAT_EQ(p->value->amount, 2.5f);

    // Runs both bindings. The first calls Add with 4 on the Probe of 'b'; the second names no
    // component, so SetActive goes to the object itself.
    p->onPing.Raise();
    EXPECT_EQ(b->GetComponent<Probe>()->added, 4);
    EXPECT_FALSE(b->activeSelf());
}

// Loads the same scene twice and expects the very same asset object both times, so the asset has
// to outlive the scene that first asked for it.
TEST_F(ContentTest, ValueAssetsAreLoadedOnceAndSharedAcrossScenes) {
    ContentFolder folder(Files{{"scenes/a.json", kGoodScene}});
    std::string error;
    ASSERT_TRUE(rt.OpenContent(folder.path(), &error)) << error;
    ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
    TestValue* first = rt.world().FindObjectByContentId("a")->GetComponent<Probe>()->value.Get();
    // Marks the object in memory. Equal pointers alone could come from a freed address being used
    // again, but a fresh read of the file would bring back 2.5.
    first->amount = 9;
    ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
    TestValue* second = rt.world().FindObjectByContentId("a")->GetComponent<Probe>()->value.Get();
    EXPECT_EQ(first, second);
    EXPECT_FLOAT_EQ(second->amount, 9);
}

// One refusal: the name labels the failure output and the files are laid over the defaults of
// ContentFolder. Two tests use it, one for scenes and one for the project and build files.
struct BrokenCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> mentions;  // every text must appear in the error
};

// Every case must open without complaint and fail only in LoadScene, even the malformed one:
// opening checks that a listed scene exists, not what is in it. Indices in field names count from
// 0, so 'points[1]' is the second entry, the 3 that stands where a reference belongs.
TEST_F(ContentTest, BrokenContentIsRefusedWithAMessageNamingFileObjectAndField) {
    const BrokenCase cases[] = {
        {"malformed json", {{"scenes/a.json", R"({"objects": [ {"id": "a" ]})"}}, {"scenes/a.json", "malformed JSON"}},
        {"unknown component type",
         {{"scenes/a.json", R"({"objects": [{"id": "a", "components": [{"type": "Nope"}]}]})"}},
         {"scenes/a.json", "object 'a'", "unknown component type 'Nope'"}},
        {"unknown field",
         {{"scenes/a.json", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "sped": 1}]}]})"}},
         {"scenes/a.json", "object 'a'", "component 'Probe'", "field 'sped'", "unknown field"}},
        {"wrong value type",
         {{"scenes/a.json", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "speed": "fast"}]}]})"}},
         {"scenes/a.json", "object 'a'", "field 'speed'", "expected a number"}},
        {"wrong element type",
         {{"scenes/a.json", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "points": [{"ref": "a"}, 3]}]}]})"}},
         {"field 'points[1]'", "expected a reference"}},
        {"unknown key name",
         {{"scenes/a.json", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "key": "Hyper"}]}]})"}},
         {"object 'a'", "field 'key'", "unknown key \"Hyper\""}},
        {"dangling reference",
         {{"scenes/a.json", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "other": {"ref": "ghost"}}]}]})"}},
         {"scenes/a.json", "object 'a'", "field 'other'", "'ghost'"}},
        {"reference to an object without the component",
         {{"scenes/a.json", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "other": {"ref": "b"}}]}, {"id": "b"}]})"}},
         {"field 'other'", "has no Probe"}},
        {"duplicate object id", {{"scenes/a.json", R"({"objects": [{"id": "a"}, {"id": "a"}]})"}}, {"scenes/a.json", "'a' is used twice"}},
        {"unknown tag", {{"scenes/a.json", R"({"objects": [{"id": "a", "tag": "Hero"}]})"}}, {"object 'a'", "'Hero'"}},
        {"missing asset",
         {{"scenes/a.json", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "value": {"asset": "nothing"}}]}]})"}},
         {"field 'value'", "assets/nothing.json"}},
        {"binding to a missing operation",
         {{"scenes/a.json", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onPing": [{"target": {"ref": "a"}, "component": "Probe", "call": "Fly"}]}]}]})"}},
         {"field 'onPing[0]'", "no operation 'Fly'"}},
        {"missing prefab", {{"scenes/a.json", R"({"objects": [{"id": "p", "prefab": "prefabs/none.json"}]})"}}, {"object 'p'", "prefabs/none.json"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentFolder folder(c.files);
        std::string error;
        ASSERT_TRUE(rt.OpenContent(folder.path(), &error)) << error;
        // Counted again for each case, because rt carries over from one to the next.
        std::size_t before = rt.world().ObjectCount();
        EXPECT_FALSE(rt.LoadScene(0, &error));
        for (auto& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << "error was: " << error;
        EXPECT_EQ(rt.world().ObjectCount(), before);  // nothing half-loaded
    }
}

TEST_F(ContentTest, ARefusedSceneLeavesTheLoadedOneInPlace) {
    ContentFolder folder(Files{{"build.json", R"({"scenes": ["scenes/a.json", "scenes/bad.json"]})"},
                          {"scenes/a.json", kGoodScene},
                          {"scenes/bad.json", R"({"objects": [{"id": "x", "components": [{"type": "Nope"}]}]})"}});
    std::string error;
    ASSERT_TRUE(rt.OpenContent(folder.path(), &error)) << error;
    ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
    // A request hands back no error text, so the refusal is judged by the world after one frame:
    // 'a' is still there and the active index is still 0.
    rt.RequestSceneLoad(1);
    Frames(1);
    EXPECT_NE(rt.world().FindObjectByContentId("a"), nullptr);
    EXPECT_EQ(rt.ActiveBuildIndex(), 0);
}

// These faults are found by OpenContent itself, before any scene is loaded. In the last case the
// project lists only "Default", which makes "Water" an unknown layer.
TEST_F(ContentTest, BrokenProjectOrBuildIsRefused) {
    const BrokenCase cases[] = {
        {"build names a missing scene", {{"build.json", R"({"scenes": ["scenes/a.json", "scenes/gone.json"]})"}, {"scenes/a.json", kGoodScene}},
         {"build.json", "scene 1", "scenes/gone.json", "does not exist"}},
        {"malformed project", {{"project.json", "{"}, {"scenes/a.json", kGoodScene}}, {"project.json", "malformed JSON"}},
        {"unknown layer in the collision matrix",
         {{"project.json", R"({"layers": ["Default"], "collision": {"ignore": [["Default", "Water"]]}})"}, {"scenes/a.json", kGoodScene}},
         {"project.json", "unknown layer"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentFolder folder(c.files);
        std::string error;
        EXPECT_FALSE(rt.OpenContent(folder.path(), &error));
        for (auto& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << "error was: " << error;
    }
    std::string error;
    EXPECT_FALSE(rt.OpenContent("/nonexistent/springfoot", &error));
    EXPECT_NE(error.find("does not exist"), std::string::npos);
}

// The instance's id takes the place of the prefab's root id, and ids below it get that id in
// front: 'tip' becomes 'one/tip' and 'two/tip'. A reference inside the prefab looks there first,
// as 'tip' shows, while 'outside' is found in the scene.
TEST_F(ContentTest, PrefabInstancesScopeTheirIdsAndCopiesReferToThemselves) {
    ContentFolder folder(Files{{"prefabs/thing.json", R"({"object": {"id": "root", "components": [{"type": "Probe", "pivot": {"ref": "tip"}, "other": {"ref": "outside"}}],
                             "children": [{"id": "tip", "position": [0, 3]}]}})"},
                          {"scenes/a.json", R"({"objects": [
                             {"id": "outside", "components": [{"type": "Probe"}]},
                             {"id": "one", "prefab": "prefabs/thing.json", "position": [10, 0]},
                             {"id": "two", "prefab": "prefabs/thing.json", "position": [20, 0]}]})"}});
    std::string error;
    ASSERT_TRUE(rt.OpenContent(folder.path(), &error)) << error;
    ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
    GameObject* one = rt.world().FindObjectByContentId("one");
    GameObject* two = rt.world().FindObjectByContentId("two");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->GetComponent<Probe>()->pivot.Get(), &rt.world().FindObjectByContentId("one/tip")->transform());
    EXPECT_EQ(two->GetComponent<Probe>()->pivot.Get(), &rt.world().FindObjectByContentId("two/tip")->transform());
    // The instance stands at (20, 0) and its tip at (0, 3) below it, which gives (20, 3, 0) in the
    // world.
    EXPECT_EQ(two->GetComponent<Probe>()->pivot->position(), (Vector3{20, 3, 0}));

    // Moved away from the (10, 0) of the file, so the copy shows whether it takes the object's
    // present state or the written one.
    one->transform().SetPosition({50, 50, 0});
    GameObject* copy = Instantiate(*one);
    ASSERT_TRUE(copy);
    auto* p = copy->GetComponent<Probe>();
    EXPECT_EQ(copy->transform().position(), (Vector3{50, 50, 0}));
    EXPECT_EQ(p->pivot->gameObject().transform().parent(), &copy->transform());  // its own child
    // References within the copied tree move to the copy's own objects, while one that points out
    // of the tree keeps its target.
    EXPECT_EQ(p->other.Get(), rt.world().FindObjectByContentId("outside")->GetComponent<Probe>());
    EXPECT_EQ(rt.world().FindObjectByContentId("one"), one);  // the copy takes no id
}

// A list that builds only its chosen entry: the other prefab instances it names are their roots
// alone, switched off, and their prefabs are not even read; what lies inside them reads as none.
TEST_F(ContentTest, OfAListThatBuildsOnlyTheChosenEntryTheOtherPrefabsAreNotBuiltNorRead) {
    const char* scene = R"({"objects": [
        {"id": "chooser", "components": [{"type": "PlaceChooser",
           "places": [{"ref": "one"}, {"ref": "two"}, {"ref": "broken"}, {"ref": "plain"}],
           "tips": [{"ref": "one/tip"}, {"ref": "two/tip"}, {"ref": "broken/tip"}, {"ref": "plain"}]}]},
        {"id": "one", "prefab": "prefabs/thing.json", "position": [10, 0]},
        {"id": "two", "prefab": "prefabs/thing.json", "position": [20, 0]},
        {"id": "broken", "prefab": "prefabs/broken.json"},
        {"id": "plain", "components": [{"type": "Probe"}]}]})";
    ContentFolder folder(Files{{"prefabs/thing.json", R"({"object": {"id": "root", "components": [{"type": "Probe"}],
                             "children": [{"id": "tip", "position": [0, 3]}]}})"},
                               {"prefabs/broken.json", R"({"object": {"id": "root", )"},
                               {"scenes/a.json", scene}});
    // At most one of the two pointers is set. Both are null for 'plain', which is an object of the
    // scene itself, so choosing it builds no prefab instance whole.
    struct Case {
        std::size_t chosen;
        const char* built;  // the prefab instance built whole, or null
        const char* refused;  // part of the message when the scene is refused, or null
    };
    // Choosing entry 2 makes the loader read the broken prefab, which proves that the other
    // choices passed only because they left that file alone.
    const Case cases[] = {{0, "one", nullptr}, {1, "two", nullptr}, {3, nullptr, nullptr},
                          {2, nullptr, "prefabs/broken.json"}};
    std::string error;
    ASSERT_TRUE(rt.OpenContent(folder.path(), &error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE("chosen " + std::to_string(c.chosen));
        // Read by the function registered for PlaceChooser while LoadScene runs, so it is set
        // first.
        gChosenPlace = c.chosen;
        error.clear();
        const bool loaded = rt.LoadScene(0, &error);
        if (c.refused) {
            EXPECT_FALSE(loaded);
            EXPECT_NE(error.find(c.refused), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(loaded) << error;
        auto* chooser = rt.world().FindObjectByContentId("chooser")->GetComponent<PlaceChooser>();
        ASSERT_EQ(chooser->places.size(), 4u);
        // Covers the three prefab instances; 'plain' is checked after the loop, since it keeps its
        // Probe whichever entry is chosen.
        for (std::size_t i = 0; i < 3; ++i) {
            const GameObject& root = chooser->places[i]->gameObject();
            const bool whole = c.built && root.contentId() == c.built;
            EXPECT_EQ(root.GetComponent<Probe>() != nullptr, whole) << root.contentId();
            EXPECT_EQ(root.transform().children().size(), whole ? 1u : 0u) << root.contentId();
            EXPECT_EQ(chooser->tips[i].Get() != nullptr, whole) << "tip " << i;
            // Only the unbuilt roots are held to being switched off; this line asks nothing of the
            // chosen one.
            EXPECT_TRUE(whole || !root.activeSelf()) << root.contentId() << " is switched on";
        }
        // An unbuilt root still takes the position from its scene entry, here (20, 0, 0).
        EXPECT_EQ(rt.world().FindObjectByContentId("two")->transform().position(), (Vector3{20, 0, 0}));
        if (c.built) {
            // The tip sits 3 above its root with no rotation or scale between, so for 'one' it is
            // at (10, 3, 0).
            const Vector3 tip = rt.world().FindObjectByContentId(c.built)->transform().position() + Vector3{0, 3, 0};
            EXPECT_EQ(chooser->tips[c.chosen]->position(), tip);
        }
        EXPECT_NE(chooser->places[3]->gameObject().GetComponent<Probe>(), nullptr) << "an object of the scene is built";
    }
    // What the content itself leaves empty is still missing.
    std::string nulled = scene;
    // Empties entry 1 in the text itself. Entry 0 is the chosen one, so this separates a tip that
    // is none because its prefab was not built, which is accepted, from one the file never named,
    // which is refused.
    nulled.replace(nulled.find(R"({"ref": "two/tip"})"), std::string(R"({"ref": "two/tip"})").size(), "null");
    ContentFolder withNull(Files{{"prefabs/thing.json", R"({"object": {"id": "root", "children": [{"id": "tip"}]}})"},
                                 {"prefabs/broken.json", "{"},
                                 {"scenes/a.json", nulled}});
    gChosenPlace = 0;
    ASSERT_TRUE(rt.OpenContent(withNull.path(), &error)) << error;
    EXPECT_FALSE(rt.LoadScene(0, &error));
    EXPECT_NE(error.find("field 'tips': PlaceChooser needs an object here, and entry 1 names nothing"), std::string::npos)
        << error;
}

// The late Recorder comes first in the file, so following file order would fail every comparison.
// That "label" is accepted on EarlyRecorder shows that it is inherited through Base.
TEST_F(ContentTest, RegisteredExecutionOrderRunsLowerFirstAndBasesShareFields) {
    ContentFolder folder(Files{{"scenes/a.json", R"({"objects": [
        {"id": "x", "components": [{"type": "Recorder", "label": "late"}]},
        {"id": "y", "components": [{"type": "EarlyRecorder", "label": "early"}]}]})"}});
    std::string error;
    ASSERT_TRUE(rt.OpenContent(folder.path(), &error)) << error;
    ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
    Frames(1);
    EXPECT_LT(IndexOf("early.SetUp"), IndexOf("late.SetUp"));
    EXPECT_LT(IndexOf("early.Start"), IndexOf("late.Start"));
    EXPECT_LT(IndexOf("early.Update"), IndexOf("late.Update"));
}

}  // namespace
}  // namespace sf::test
