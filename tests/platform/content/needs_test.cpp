// What a component cannot do without, checked when its scene is built and before anything of it
// is set up: required references (a field, each entry of a list, a member of a record), the
// live instances it needs (a registry that registers at set-up, in the scene or kept from an
// earlier one) with their fields set, and a type's own check of its values as a whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"

namespace sf::test {

// A registry that content fills and other components reach through it.
class Hub : public Component {
public:
    Ref<Transform> anchor;
};
class SpecialHub : public Hub {};

// Keeps its object across scene loads, as a start-up scene's survivors do.
class Keeper : public Component {
public:
    void SetUp() override { gameObject().MarkSurvivesSceneLoad(); }
};

struct Slot {
    std::string name;
    Ref<Transform> target;
    static void Describe(RecordBuilder<Slot>& b) { b.Field("name", &Slot::name).Required("target", &Slot::target); }
};

class Needy : public Component {
public:
    Ref<Transform> pivot;
    std::vector<Ref<Transform>> stops;
    std::vector<Slot> slots;
    Ref<Transform> spare;  // may stay empty
    bool alone = false;
    Ref<Transform> partner;  // needed unless alone
};
class NeedyChild : public Needy {};

}  // namespace sf::test

using sf::test::Hub;
using sf::test::Keeper;
using sf::test::Needy;
using sf::test::NeedyChild;
using sf::test::SpecialHub;

SF_REGISTER(Hub) { t.Field("anchor", &Hub::anchor); }
SF_REGISTER(SpecialHub) { t.Base<Hub>(); }
SF_REGISTER(Keeper) {}
SF_REGISTER(Needy) {
    t.Needs<Hub>({"anchor"})
        .Required("pivot", &Needy::pivot)
        .Required("stops", &Needy::stops)
        .Field("slots", &Needy::slots)
        .Field("spare", &Needy::spare)
        .Field("alone", &Needy::alone)
        .Field("partner", &Needy::partner)
        .Check([](const Needy& n) -> std::string {
            return n.alone || n.partner ? "" : "Needy needs a partner unless it is alone";
        });
}
SF_REGISTER(NeedyChild) { t.Base<Needy>(); }

namespace sf::test {
namespace {

namespace fs = std::filesystem;

// A content folder of scenes: scenes/<name>.json, build index in the order given.
class Folder {
public:
    explicit Folder(const std::vector<std::pair<std::string, std::string>>& scenes) {
        static int n = 0;
        root_ =
            fs::temp_directory_path() / ("springfoot-needs-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(root_);
        fs::create_directories(root_ / "scenes");
        std::string build = R"({"scenes": [)";
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            build += (i ? ", " : "") + ("\"scenes/" + scenes[i].first + ".json\"");
            std::ofstream(root_ / "scenes" / (scenes[i].first + ".json")) << scenes[i].second;
        }
        std::ofstream(root_ / "build.json") << build + "]}";
        std::ofstream(root_ / "project.json") << R"({"layers": ["Default"], "tags": []})";
    }
    ~Folder() { fs::remove_all(root_); }
    const fs::path& path() const { return root_; }

private:
    fs::path root_;
};

// A scene of a hub object and a needy object, with the two JSON texts given.
std::string Scene(const std::string& hub, const std::string& needy) {
    std::string objects = R"({"id": "spot"})";
    if (!hub.empty()) objects += ", " + hub;
    if (!needy.empty()) objects += ", " + needy;
    return R"({"objects": [)" + objects + "]}";
}
const std::string kHub = R"({"id": "hub", "components": [{"type": "Hub", "anchor": {"ref": "spot"}}]})";
std::string NeedyWith(const std::string& fields, const char* type = "Needy") {
    return std::string(R"({"id": "needy", "components": [{"type": ")") + type +
           R"(", "pivot": {"ref": "spot"}, "stops": [{"ref": "spot"}], "alone": true)" + fields + "}]}";
}

struct Row {
    const char* what;
    std::string scene;
    const char* refusal;  // a part of the error, or null: it loads
};

TEST(SceneNeeds, AComponentMissingWhatItNeedsRefusesItsSceneNamingBoth) {
    const std::vector<Row> rows = {
        {"all it needs", Scene(kHub, NeedyWith("")), nullptr},
        {"a derived component with all it needs", Scene(kHub, NeedyWith("", "NeedyChild")), nullptr},
        {"a derived registry serves",
         Scene(R"({"id": "hub", "components": [{"type": "SpecialHub", "anchor": {"ref": "spot"}}]})", NeedyWith("")),
         nullptr},
        {"an empty list of required entries",
         Scene(
             kHub,
             R"({"id": "needy", "components": [{"type": "Needy", "pivot": {"ref": "spot"}, "stops": [], "alone": true}]})"),
         nullptr},
        {"a required reference left out",
         Scene(kHub, R"({"id": "needy", "components": [{"type": "Needy", "stops": [], "alone": true}]})"),
         "scenes/a.json: object 'needy', component 'Needy', field 'pivot': Needy needs an object here, and it names "
         "nothing"},
        {"a required reference set to null", Scene(kHub, NeedyWith(R"(, "pivot": null)")),
         "field 'pivot': Needy needs an object here, and it names nothing"},
        {"a required list with a null entry", Scene(kHub, NeedyWith(R"(, "stops": [{"ref": "spot"}, null])")),
         "field 'stops': Needy needs an object here, and entry 1 names nothing"},
        {"a derived component inherits what is required",
         Scene(kHub, R"({"id": "needy", "components": [{"type": "NeedyChild", "stops": [], "alone": true}]})"),
         "component 'NeedyChild', field 'pivot': NeedyChild needs an object here"},
        {"a record's required member left out",
         Scene(kHub, NeedyWith(R"(, "slots": [{"name": "x", "target": {"ref": "spot"}}, {"name": "y"}])")),
         "field 'slots[1].target': an object is needed here, and it names nothing"},
        {"an optional reference left empty", Scene(kHub, NeedyWith(R"(, "spare": null)")), nullptr},
        {"the type's own check", Scene(kHub, NeedyWith(R"(, "alone": false)")),
         "object 'needy', component 'Needy': Needy needs a partner unless it is alone"},
        {"the type's own check passes", Scene(kHub, NeedyWith(R"(, "alone": false, "partner": {"ref": "spot"})")),
         nullptr},
        {"no registry", Scene("", NeedyWith("")),
         "scenes/a.json: object 'needy', component 'Needy': Needy needs a Hub (switched on in this scene, or kept from "
         "an earlier one), and there is none"},
        {"the registry's object switched off",
         Scene(R"({"id": "hub", "active": false, "components": [{"type": "Hub", "anchor": {"ref": "spot"}}]})",
               NeedyWith("")),
         "Needy needs a Hub (switched on"},
        {"the registry under a switched-off parent",
         Scene(
             R"({"id": "box", "active": false, "children": [{"id": "hub", "components": [{"type": "Hub", "anchor": {"ref": "spot"}}]}]})",
             NeedyWith("")),
         "Needy needs a Hub (switched on"},
        {"the registry without the field the component needs",
         Scene(R"({"id": "hub", "components": [{"type": "Hub"}]})", NeedyWith("")),
         "object 'needy', component 'Needy': Needy needs the Hub on 'hub' to name an object in its field 'anchor', and "
         "it names nothing"},
        {"a switched-off needy component is checked too (it may be switched on)",
         Scene(
             "",
             R"({"id": "needy", "active": false, "components": [{"type": "Needy", "pivot": {"ref": "spot"}, "stops": [], "alone": true}]})"),
         "Needy needs a Hub"},
        {"a derived component inherits the need", Scene("", NeedyWith("", "NeedyChild")), "NeedyChild needs a Hub"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Folder folder({{"a", row.scene}});
        Runtime rt;
        std::string error;
        ASSERT_TRUE(rt.OpenContent(folder.path(), &error)) << error;
        const bool loaded = rt.LoadScene(0, &error);
        if (!row.refusal) {
            EXPECT_TRUE(loaded) << error;
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_NE(error.find(row.refusal), std::string::npos) << "got: " << error;
        // Refused whole: nothing of it was made live.
        EXPECT_EQ(rt.world().FindObjectByContentId("needy"), nullptr);
        EXPECT_EQ(rt.world().FindObjectByContentId("spot"), nullptr);
    }
}

TEST(SceneNeeds, ARegistryKeptFromAnEarlierSceneServesTheNextButOneThatWentDoesNot) {
    const std::string kept = R"({"objects": [{"id": "spot", "components": [{"type": "Keeper"}]},
        {"id": "hub", "components": [{"type": "Keeper"}, {"type": "Hub", "anchor": {"ref": "spot"}}]}]})";
    const std::string gone = Scene(kHub, "");
    const std::string needy = Scene("", NeedyWith(""));
    Folder folder({{"kept", kept}, {"gone", gone}, {"needy", needy}});
    Runtime rt;
    std::string error;
    ASSERT_TRUE(rt.OpenContent(folder.path(), &error)) << error;

    // A hub in a scene that does not survive: the needy scene that replaces it finds none.
    ASSERT_TRUE(rt.LoadScene(1, &error)) << error;
    rt.Frame(1.f / 60);
    EXPECT_FALSE(rt.LoadScene(2, &error));
    EXPECT_NE(error.find("Needy needs a Hub"), std::string::npos) << error;

    // A hub kept across loads serves, with its field still naming a kept object.
    ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
    rt.Frame(1.f / 60);
    EXPECT_TRUE(rt.LoadScene(2, &error)) << error;
}

}  // namespace
}  // namespace sf::test
