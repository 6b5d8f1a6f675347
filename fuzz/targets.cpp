#include "fuzz/targets.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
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

// Runtime components whose content values a loaded scene may hold in any combination, played
// in a scratch folder of their own; scenes with the game's components are played in the real
// level scene by the scene target.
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

// A scratch folder of this process under /dev/shm (or the temporary folder), made empty.
fs::path ScratchFolder(const std::string& name) {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path folder = base / ("springfoot-fuzz-" + name + "-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    return folder;
}

// The shipped content with one file swapped for ours (`folder`/`file`): every other file by
// link, that folder rebuilt from links so that the file can be written.
class ShippedWithOneFile {
public:
    ShippedWithOneFile(const std::string& name, const std::string& folder, const std::string& file)
        : root_(ScratchFolder(name)), file_(root_ / folder / file) {
        const fs::path shipped = ShippedContent();
        fs::create_directories(root_ / folder);
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(shipped, ec)) {
            if (entry.path().filename() == folder) continue;
            if (entry.is_directory())
                fs::create_directory_symlink(entry.path(), root_ / entry.path().filename(), ec);
            else
                fs::create_symlink(entry.path(), root_ / entry.path().filename(), ec);
        }
        for (const auto& entry : fs::directory_iterator(shipped / folder, ec))
            if (entry.path().filename() != file)
                fs::create_symlink(entry.path(), root_ / folder / entry.path().filename(), ec);
    }
    ~ShippedWithOneFile() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& file() const { return file_; }
    const fs::path& root() const { return root_; }

private:
    fs::path root_, file_;
};

constexpr float kFrame = 1.f / 30.f;

void Frames(Runtime& rt, int n) {
    for (int frame = 0; frame < n; ++frame) rt.Frame(kFrame);
}

void Tap(Runtime& rt, float x = 270, float y = 480) {
    rt.QueueInput({InputEvent::Type::PointerDown, Key::Unknown, 0, x, y});
    rt.Frame(kFrame);
    rt.QueueInput({InputEvent::Type::PointerUp, Key::Unknown, 0, x, y});
}

// A round as a player plays it, in whatever scene is loaded: the home panel waits, the first
// tap starts play (the body falls, the coins wander and home, the hazards may end the round),
// then the developer's finish key ends it and the finish saves its level.
void PlayARound(Runtime& rt) {
    Frames(rt, 10);
    Tap(rt);
    Frames(rt, 40);
    rt.SetDeveloperMode(true);
    rt.QueueInput({InputEvent::Type::KeyDown, Key::K});
    rt.Frame(kFrame);
    rt.QueueInput({InputEvent::Type::KeyUp, Key::K});
    Frames(rt, 70);  // the finish waits 2 s, then the win panel counts up
}

}  // namespace

namespace {

// The shipped content with one of its files written from the input, played as Level 1 from the
// level scene.
void PlayLevelOneWith(const ShippedWithOneFile& scratch, const std::uint8_t* data, std::size_t size) {
    Write(scratch.file(), Text(data, size));
    Runtime rt;
    MemoryKeyValueStore store;
    rt.SetStore(&store);
    store.Set("Level", 1);  // the saved level that opens Level 1's map
    std::string error;
    if (!rt.OpenContent(scratch.root(), &error)) return;
    if (!rt.LoadScene(2, &error)) return;
    PlayARound(rt);
}

}  // namespace

int FuzzLevelMap(const std::uint8_t* data, std::size_t size) {
    Quiet();
    static ShippedWithOneFile scratch("level", "levels", "level1.tmj");
    PlayLevelOneWith(scratch, data, size);
    return 0;
}

int FuzzScene(const std::uint8_t* data, std::size_t size) {
    Quiet();
    static ShippedWithOneFile scratch("scene", "scenes", "level.json");
    PlayLevelOneWith(scratch, data, size);
    return 0;
}

int FuzzSave(const std::uint8_t* data, std::size_t size) {
    Quiet();
    if (size == 0) return 0;
    const fs::path folder = ScratchFolder("save");
    const fs::path file = folder / "progress.db";
    std::string_view rest = Text(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        Write(file, rest);
    } else {
        // Records of a key's text, a zero byte and four bytes of value (lowest first).
        const std::unique_ptr<KeyValueStore> writer = SqliteKeyValueStore::Open(file);
        while (!rest.empty()) {
            const std::size_t end = rest.find('\0');
            if (end == std::string_view::npos || rest.size() < end + 5) break;
            std::uint32_t bits = 0;
            for (int i = 0; i < 4; ++i) bits |= std::uint32_t{static_cast<std::uint8_t>(rest[end + 1 + i])} << (8 * i);
            writer->Set(rest.substr(0, end), static_cast<std::int32_t>(bits));
            rest.remove_prefix(end + 5);
        }
    }
    {
        const std::unique_ptr<KeyValueStore> store = SqliteKeyValueStore::Open(file);
        const std::int32_t before = store->Get("Level").value_or(1);
        Runtime rt;
        rt.SetStore(store.get());
        std::string error;
        if (rt.OpenContent(ShippedContent(), &error) && rt.LoadScene(0, &error)) {
            Frames(rt, 2);  // the start-up scene opens the saved level
            PlayARound(rt);
            // Progress never moves backwards (a negative number from an older version is mended
            // to 0), and the saved level is one the loader opens.
            const std::int32_t after = store->Get("Level").value_or(1);
            if (after < std::max<std::int32_t>(before, 0)) __builtin_trap();
        }
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}

int FuzzLifeEvents(const std::uint8_t* data, std::size_t size) {
    Quiet();
    if (size == 0) return 0;
    Runtime rt;
    MemoryKeyValueStore store;
    rt.SetStore(&store);
    store.Set("Level", data[0] % 12);  // every level, and the first past the last
    std::string error;
    if (!rt.OpenContent(ShippedContent(), &error) || !rt.LoadScene(0, &error)) return 0;
    Frames(rt, 2);
    // Each further byte is one event of the app's life or of a player's hands, then up to 22
    // frames (the byte / 11); at most 400 events.
    using Type = InputEvent::Type;
    const std::size_t events = std::min<std::size_t>(size, 401);
    for (std::size_t i = 1; i < events; ++i) {
        const std::uint8_t b = data[i];
        switch (b % 11) {
            case 0: rt.QueueInput({Type::EnterBackground}); break;
            case 1: rt.QueueInput({Type::EnterForeground}); break;
            case 2: rt.QueueInput({Type::FocusLost}); break;
            case 3: rt.QueueInput({Type::FocusGained}); break;
            case 4: rt.QueueInput({Type::LowMemory}); break;
            case 5:  // the phone's back key
                rt.QueueInput({Type::KeyDown, Key::Back});
                rt.Frame(kFrame);
                rt.QueueInput({Type::KeyUp, Key::Back});
                break;
            case 6: rt.QueueInput({Type::PointerDown, Key::Unknown, 0, 270, 480}); break;
            case 7: rt.QueueInput({Type::PointerUp, Key::Unknown, 0, 270, 480}); break;
            case 8: rt.QueueInput({Type::PointerDown, Key::Unknown, 1, 60, 100}); break;  // a second finger
            case 9: rt.QueueInput({Type::PointerUp, Key::Unknown, 1, 60, 100}); break;
            default:  // the developer's finish key
                rt.SetDeveloperMode(true);
                rt.QueueInput({Type::KeyDown, Key::K});
                rt.Frame(kFrame);
                rt.QueueInput({Type::KeyUp, Key::K});
                break;
        }
        Frames(rt, 1 + b / 11);
    }
    return 0;
}

void Quiet() {
    static const bool done = [] {
        Log::SetTerminalEnabled(false);
        AudioSystem::SetDeviceOptions(AudioDeviceOptions::Null());
        return true;
    }();
    (void)done;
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
