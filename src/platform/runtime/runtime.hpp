#pragma once
// Runtime: owns the world, the clock, the routine scheduler, input state and content, and runs
// one frame in a fixed order:
//   1. apply input (keys, pointers, focus changes, quit)
//   2. pending starts
//   3. fixed steps owed by scaled time: FixedUpdate hooks, physics (bodies follow transforms moved
//      by code, step, transforms follow bodies, contact notifications), then routines that
//      waited for a fixed step
//   4. UI pointer notifications
//   5. Update hooks, routines due (next frame, seconds, conditions), delayed own calls
//   6. LateUpdate hooks, tweens, cameras
//   7. drawing: world, UI, overlay GUI
//   8. routines waiting for the end of the frame
//   9. free destroyed objects; carry out a requested scene load
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/content.hpp"
#include "platform/core/input.hpp"
#include "platform/core/routine.hpp"
#include "platform/core/time.hpp"
#include "platform/core/world.hpp"

namespace sf {

class KeyValueStore;

// A subsystem that the frame loop calls at its fixed moments (physics, UI, tweens, drawing).
class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;
    virtual void BeforeFixedUpdates() {}        // step 3, in each fixed step before its FixedUpdate hooks
    virtual void FixedStepPhysics(float dt) {}  // step 3, after the FixedUpdate hooks
    virtual void PointerPhase() {}              // step 4
    virtual void BeforeUpdates() {}             // step 5, before the Update hooks
    virtual void LateFrame(float dt) {}         // step 6, after the LateUpdate hooks
    virtual void Draw() {}                      // step 7
    virtual void SceneLoaded() {}               // after a scene load has been set up
    virtual void SceneLoadFailed(const std::string& error) {}  // a requested load was refused
    virtual void ContentOpened(const ProjectSettings& project) {}  // the project's settings are known
    // Why a file the project's settings name cannot be used by this system (the project's
    // font), or empty; asked before ContentOpened, and the content does not open otherwise.
    virtual std::string ContentFileProblem(const ProjectSettings& project) { return {}; }
    // The app went to the background (true) or came back (false), in step 1.
    virtual void ApplicationBackground(bool inBackground) {}
    // The system is short of memory: drop what can be made again when needed (step 1).
    virtual void LowMemory() {}
};

// Systems that every runtime owns (physics, drawing, sound). Libraries register a factory at
// static-initialisation time; each Runtime makes one of each, in ascending `order`, before any
// system added with AddSystem.
using RuntimeSystemFactory = std::unique_ptr<RuntimeSystem> (*)(class Runtime&);
bool RegisterRuntimeSystem(int order, RuntimeSystemFactory factory);

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;

    // The runtime that the game-facing facades (Time, Input, Scenes, ...) talk to.
    static Runtime* Current();

    bool OpenContent(const std::filesystem::path& folder, std::string* error);

    void AddSystem(RuntimeSystem* system);  // not owned; called in the order added
    template <class T>
    T* FindSystem() const {
        for (RuntimeSystem* s : systems_)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    // Loads a scene at once, replacing all loaded scenes (start-up and tests).
    bool LoadScene(int buildIndex, std::string* error);
    // Loads a scene file that is not in the build (tests, tools).
    bool LoadSceneFile(const std::string& relativePath, std::string* error);
    // Asks for a scene load at the end of this frame.
    void RequestSceneLoad(int buildIndex);
    int ActiveBuildIndex() const { return activeBuildIndex_; }

    void QueueInput(const InputEvent& e) { pendingInput_.push_back(e); }
    void Frame(float unscaledDelta);

    GameClock& clock() { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    World& world() { return world_; }
    InputState& input() { return input_; }
    ContentLibrary& content() { return content_; }
    KeyValueStore* store() const { return store_; }
    void SetStore(KeyValueStore* store) { store_ = store; }

    // Called when focus is lost (true) or regained (false); also reachable from tests.
    void NotifyApplicationPause(bool paused);
    // The app's life events (InputEvent EnterBackground, EnterForeground, LowMemory) end here:
    // in the background the game clock stands still, every system hears of it and the store
    // is asked to get every change to its file; low memory asks the systems to drop caches.
    void SetInBackground(bool inBackground);
    bool InBackground() const { return input_.inBackground; }
    void NotifyLowMemory();
    std::uint64_t LowMemoryWarnings() const { return lowMemoryWarnings_; }
    std::uint64_t SceneLoads() const { return sceneLoads_; }
    // Loads the game asked for (RequestSceneLoad, Scenes::Load) that could not be carried out:
    // a refused scene file or a build index the build lacks. Each was logged as an error; the
    // message of the first is kept.
    std::uint64_t FailedSceneLoads() const { return failedSceneLoads_; }
    const std::string& FirstSceneLoadError() const { return firstSceneLoadError_; }
    ContentFault FirstSceneLoadFault() const { return firstSceneLoadFault_; }
    // What refused the last OpenContent, LoadScene or LoadSceneFile that failed: the content, or
    // a file it names (art, a font, a sound) that is missing or broken.
    ContentFault LastLoadFault() const { return lastLoadFault_; }
    // Developer mode (the game's --dev flag): developer tools may be switched on.
    bool developerMode() const { return developerMode_; }
    void SetDeveloperMode(bool on) { developerMode_ = on; }

private:
    void RunFixedStep();
    bool ReplaceScenes(int buildIndex, const std::string& path, std::string* error);
    void SceneLoadFailed(const std::string& error, ContentFault fault);

    GameClock clock_;
    Scheduler scheduler_{clock_};
    World world_;
    InputState input_;
    ContentLibrary content_;
    KeyValueStore* store_ = nullptr;
    std::vector<RuntimeSystem*> systems_;
    std::vector<std::unique_ptr<RuntimeSystem>> ownedSystems_;
    std::vector<InputEvent> pendingInput_, inputWork_;
    int requestedLoad_ = -1;
    int activeBuildIndex_ = -1;
    std::uint64_t sceneLoads_ = 0;
    std::uint64_t failedSceneLoads_ = 0;
    std::string firstSceneLoadError_;
    ContentFault firstSceneLoadFault_ = ContentFault::None;
    ContentFault lastLoadFault_ = ContentFault::None;
    bool developerMode_ = false;
    std::uint64_t lowMemoryWarnings_ = 0;
    Runtime* previous_ = nullptr;
};

// Scene loading as the game sees it.
class Scenes {
public:
    static void Load(int buildIndex);  // carried out at the end of the frame
    static int Count();                // scenes in the build
    static int ActiveBuildIndex();
    // Loads the active scene of the build again at the end of the frame, reading its files (the
    // scene, its prefabs, level maps and tilesets) from disk anew; value assets keep their values.
    // A file that no longer reads leaves the scene as it is, and the failed load is reported.
    static void Reload();
};

// Whether developer tools may be used in this run (the --dev flag).
class Developer {
public:
    static bool Enabled();
};

// The app's life on a phone as the game sees it. The "went" and "came" reads hold for the
// frame in which it happened.
class Application {
public:
    static bool InBackground();
    static bool WentToBackground();
    static bool CameToForeground();
    static bool LowMemory();
};

// Physics layers by name, from the project settings.
class Layers {
public:
    static int NameToLayer(std::string_view name);  // -1 when no layer has that name
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
};

// The loaded world as the game sees it.
World& CurrentWorld();
void Destroy(GameObject* obj);
void Destroy(Component* c);
GameObject* Instantiate(GameObject& original, Transform* parent = nullptr);

}  // namespace sf
