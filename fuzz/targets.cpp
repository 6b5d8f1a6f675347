#include "fuzz/targets.hpp"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>
#include <vector>

#include "platform/content/content.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/content/scripted_input.hpp"
#include "platform/scene/audio_system.hpp"
#include "platform/services/services_internal.hpp"
#include "platform/storage/key_value_store.hpp"

#ifndef SF_FUZZ_CONTENT_DIR
#define SF_FUZZ_CONTENT_DIR ""
#endif

namespace sf::fuzz {
namespace {

namespace fs = std::filesystem;

std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

void Quiet() {
    static const bool done = [] {
        Log::SetTerminalEnabled(false);
        AudioSystem::SetDeviceOptions(AudioDeviceOptions::Null());
        return true;
    }();
    (void)done;
}

void Write(const fs::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

constexpr const char* kTinyScene = R"({"objects": [
  {"id": "ground", "position": [0, -1], "components": [{"type": "BoxCollider", "size": [20, 1]}]},
  {"id": "ball", "position": [0, 3], "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}]},
  {"id": "camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]}
]})";

// A content folder of our own: the shipped prefabs, art, sounds and levels by link, the value
// assets linked one by one (so a fuzzed asset can sit beside them), and the files we write.
class Scratch {
public:
    Scratch() {
        const fs::path shipped = ShippedContent();
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        root_ = base / ("springfoot-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "scenes");
        fs::create_directories(root_ / "assets");
        fs::create_directories(root_ / "fuzz");
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(shipped, ec)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_directory() || name == "scenes" || name == "assets") continue;
            fs::create_directory_symlink(entry.path(), root_ / name, ec);
        }
        for (const auto& entry : fs::directory_iterator(shipped / "assets", ec))
            fs::create_symlink(entry.path(), root_ / "assets" / entry.path().filename(), ec);
        // A fuzzed map sits in fuzz/ and names the shipped tileset beside it.
        fs::create_symlink(shipped / "levels/springfoot.tsj", root_ / "fuzz/springfoot.tsj", ec);
        std::ifstream in(shipped / "project.json", std::ios::binary);
        project_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        Write(root_ / "build.json", R"({"scenes": ["scenes/tiny.json", "scenes/fuzz.json"]})");
        Write(root_ / "scenes/tiny.json", kTinyScene);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }
    const std::string& project() const { return project_; }

private:
    fs::path root_;
    std::string project_;
};

// Runtime components whose content values a loaded scene may hold in any combination. Game
// components are left out: they take their references from content on trust, by design.
bool Playable(const std::vector<std::unique_ptr<GameObject>>& objects) {
    static const std::set<std::string, std::less<>> kRuntimeTypes = {
        "Rigidbody",        "Rigidbody2D",       "BoxCollider",       "SphereCollider",  "CapsuleCollider",
        "PolygonCollider",  "BoxCollider2D",     "CircleCollider2D",  "CapsuleCollider2D",
        "PolygonCollider2D", "ShapeRenderer",    "SpriteRenderer",    "TextLabel",       "ParticleEmitter",
        "Camera",           "VirtualCamera",     "CameraRig",         "Canvas",          "RectTransform",
        "Image",            "Text",              "AudioSource"};
    for (const auto& o : objects)
        for (const auto& c : o->components()) {
            if (dynamic_cast<const Transform*>(c.get())) continue;
            if (!kRuntimeTypes.count(RegisteredName(typeid(*c)))) return false;
        }
    return true;
}

// The shipped content with Level 1's map swapped for ours: every other file by link, the
// levels folder rebuilt from links so that its level1.tmj can be written.
class LevelScratch {
public:
    LevelScratch() {
        const fs::path shipped = ShippedContent();
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        root_ = base / ("springfoot-fuzz-level-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "levels");
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(shipped, ec)) {
            const std::string name = entry.path().filename().string();
            if (name == "levels") continue;
            if (entry.is_directory())
                fs::create_directory_symlink(entry.path(), root_ / name, ec);
            else
                fs::create_symlink(entry.path(), root_ / name, ec);
        }
        for (const auto& entry : fs::directory_iterator(shipped / "levels", ec))
            if (entry.path().filename() != "level1.tmj")
                fs::create_symlink(entry.path(), root_ / "levels" / entry.path().filename(), ec);
    }
    ~LevelScratch() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path map() const { return root_ / "levels/level1.tmj"; }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

}  // namespace

int FuzzLevelMap(const std::uint8_t* data, std::size_t size) {
    Quiet();
    static LevelScratch scratch;
    Write(scratch.map(), Text(data, size));
    Runtime rt;
    MemoryKeyValueStore store;
    rt.SetStore(&store);
    store.Set("Level", 1);  // the saved level that opens Level 1's map
    std::string error;
    if (!rt.OpenContent(scratch.root(), &error)) return 0;
    if (!rt.LoadScene(2, &error)) return 0;
    // Before the first tap, then in play: the body falls, the coins wander and home, the finish
    // and the hazards may end the round.
    for (int frame = 0; frame < 10; ++frame) rt.Frame(1.f / 30.f);
    rt.QueueInput({InputEvent::Type::PointerDown, Key::Unknown, 0, 270, 480});  // the tap to start
    rt.Frame(1.f / 30.f);
    rt.QueueInput({InputEvent::Type::PointerUp, Key::Unknown, 0, 270, 480});
    for (int frame = 0; frame < 50; ++frame) rt.Frame(1.f / 30.f);
    return 0;
}

std::string ShippedContent() {
    if (const char* dir = std::getenv("SF_FUZZ_CONTENT"); dir && *dir) return dir;
    return SF_FUZZ_CONTENT_DIR;
}

int FuzzContent(const std::uint8_t* data, std::size_t size) {
    Quiet();
    if (size == 0) return 0;
    static Scratch scratch;
    const int mode = data[0] % 5;  // 0 scene, 1 project.json, 2 prefab, 3 value asset, 4 Tiled map
    const std::string_view text = Text(data + 1, size - 1);
    Write(scratch.root() / "project.json", mode == 1 ? text : std::string_view(scratch.project()));
    std::string_view scene = R"({"objects": []})";
    if (mode == 0) scene = text;
    if (mode == 2) scene = R"({"objects": [{"id": "p", "prefab": "fuzz/prefab.json"}]})";
    if (mode == 4) scene = R"({"objects": [{"id": "p", "prefab": "fuzz/map.tmj"}]})";
    Write(scratch.root() / "scenes/fuzz.json", scene);
    if (mode == 2) Write(scratch.root() / "fuzz/prefab.json", text);
    if (mode == 3) Write(scratch.root() / "assets/fuzz.json", text);
    if (mode == 4) Write(scratch.root() / "fuzz/map.tmj", text);

    Runtime rt;
    std::string error;
    if (!rt.OpenContent(scratch.root(), &error)) return 0;
    if (mode == 3) {
        rt.content().GetAsset("fuzz", &error);
        return 0;
    }
    const int index = mode == 1 ? 0 : 1;
    std::vector<std::unique_ptr<GameObject>> objects;
    if (!rt.content().BuildScene(rt.content().ScenePath(index), rt.world(), objects, &error)) return 0;
    const bool playable = Playable(objects);
    objects.clear();
    if (!playable || !rt.LoadScene(index, &error)) return 0;
    for (int frame = 0; frame < 3; ++frame) rt.Frame(0.1f);
    return 0;
}

int FuzzScriptedInput(const std::uint8_t* data, std::size_t size) {
    Quiet();
    ::sf::ScriptedInput script;
    std::string error;
    if (!script.Parse(Text(data, size), "input.json", &error)) return 0;
    std::vector<InputEvent> events;
    script.EventsFor(~std::uint64_t{0}, 540, 960, events);
    InputState state;
    state.BeginFrame();
    for (const InputEvent& e : events) state.Apply(e);
    return 0;
}

int FuzzServicesSettings(const std::uint8_t* data, std::size_t size) {
    Quiet();
    const std::string_view text = Text(data, size);
    services_detail::ReadSettingsText(text, "services.json");
    // The same bytes as an address and a key, as they arrive from the environment.
    services_detail::EndpointProblem(text);
    services_detail::EndpointHasCredentials(text);
    services_detail::CleanKey(text, "SF_ANALYTICS_KEY");
    return 0;
}

}  // namespace sf::fuzz
