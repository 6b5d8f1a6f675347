/*
 * Runs the game through one current Runtime: constructing it makes it current and builds the
 * registered systems, and Frame then moves input, clock, component hooks, routines and drawing on
 * in a fixed order. A scene load requested by the game waits in requestedLoad_ until the end of
 * the frame, so objects are not replaced while hooks are running. The static facades and free
 * functions reach that state through the current Runtime and need one to be alive. The service
 * clients at the end are independent of it.
 */
#include "platform/runtime/runtime.hpp"

#include <algorithm>

#include "platform/core/log.hpp"
#include "platform/storage/key_value_store.hpp"

namespace sf {

// The constructor saves the earlier value in previous_ and the destructor puts it back, so nested
// runtimes must be destroyed in the reverse order of their creation.
static Runtime* gCurrent = nullptr;

namespace {
struct FactoryEntry {
    int order;
    RuntimeSystemFactory make;
};
// A function-local static is built on first use, so registration works during static
// initialisation, when the order between source files is not fixed.
std::vector<FactoryEntry>& Factories() {
    static std::vector<FactoryEntry> factories;
    return factories;
}
}  // namespace

bool RegisterRuntimeSystem(int order, RuntimeSystemFactory factory) {
    auto& list = Factories();
    // Inserting before the first larger order keeps the list sorted and leaves equal orders in
    // registration sequence: with 10, 20, 20 present, 15 goes second and another 20 goes last.
    auto at = std::find_if(list.begin(), list.end(), [&](const FactoryEntry& e) { return e.order > order; });
    list.insert(at, FactoryEntry{order, factory});
    return true;
}

Runtime::Runtime() : previous_(gCurrent) {
    // Set before the factories run, so a system under construction can already use
    // Runtime::Current() and the current scheduler.
    gCurrent = this;
    SetCurrentScheduler(&scheduler_);
    pendingInput_.reserve(64);
    inputWork_.reserve(64);
    for (const FactoryEntry& f : Factories()) {
        ownedSystems_.push_back(f.make(*this));
        // ownedSystems_ holds the lifetime and systems_ the call order. The raw pointer stays
        // valid when the owning vector grows, because only the unique_ptr moves.
        systems_.push_back(ownedSystems_.back().get());
    }
}

Runtime::~Runtime() {
    // Objects go before the scheduler, so routines of destroyed components never resume, and
    // before the systems, so components may still reach them while they are destroyed.
    world_.DestroyAll();
    scheduler_.Clear();
    // The raw pointers go first, so FindSystem cannot return a system that is already being
    // destroyed.
    systems_.clear();
    ownedSystems_.clear();
    gCurrent = previous_;
    SetCurrentScheduler(previous_ ? &previous_->scheduler_ : nullptr);
}

Runtime* Runtime::Current() { return gCurrent; }
World& CurrentWorld() { return gCurrent->world(); }

bool Runtime::OpenContent(const std::filesystem::path& folder, std::string* error) {
    // Assumed until proven otherwise, so the early return below reports the content as the cause.
    lastLoadFault_ = ContentFault::Content;
    if (!content_.Open(folder, error)) return false;
    for (RuntimeSystem* s : systems_)
        if (std::string problem = s->ContentFileProblem(content_.project()); !problem.empty()) {
            if (error) *error = "project.json: " + problem;
            lastLoadFault_ = ContentFault::File;
            return false;
        }
    lastLoadFault_ = ContentFault::None;
    clock_.fixedDeltaTime = content_.project().fixedStep;
    clock_.maximumDeltaTime = content_.project().maximumDeltaTime;
    // Told only after every system has accepted the project's files, so a refusal reaches no
    // system as opened content and leaves the clock settings as they were.
    for (RuntimeSystem* s : systems_) s->ContentOpened(content_.project());
    return true;
}

void Runtime::AddSystem(RuntimeSystem* system) { systems_.push_back(system); }

bool Runtime::ReplaceScenes(int buildIndex, const std::string& path, std::string* error) {
    std::vector<std::unique_ptr<GameObject>> objects;
    // The new scene is built in full before the old one goes, so a refused scene changes nothing.
    if (!content_.BuildScene(path, world_, objects, error)) {
        lastLoadFault_ = content_.lastFault();
        return false;
    }
    world_.UnloadScenes();
    // The scene is named after its file without folder or extension: "scenes/level1.json" gives
    // "level1".
    std::string name = std::filesystem::path(path).stem().string();
    Scene* scene = world_.AddScene(name, path, buildIndex);
    // Index, load count and hold are updated before Adopt and SceneLoaded, so code called from
    // there reads the new scene's state. A hold set in the old scene does not carry over.
    activeBuildIndex_ = buildIndex;
    ++sceneLoads_;
    clock_.held = false;
    world_.Adopt(std::move(objects), scene);
    for (RuntimeSystem* s : systems_) s->SceneLoaded();
    return true;
}

// Valid indices run from 0 to SceneCount() - 1, so a build of 3 scenes accepts 0, 1 and 2. Here
// error must not be null, since the range message is written straight through it.
bool Runtime::LoadScene(int buildIndex, std::string* error) {
    if (buildIndex < 0 || buildIndex >= content_.SceneCount()) {
        *error = "there is no scene at build index " + std::to_string(buildIndex) + " (the build has " +
                 std::to_string(content_.SceneCount()) + ")";
        lastLoadFault_ = ContentFault::Content;
        return false;
    }
    return ReplaceScenes(buildIndex, content_.ScenePath(buildIndex), error);
}

bool Runtime::LoadSceneFile(const std::string& relativePath, std::string* error) {
    // A scene outside the build has index -1, which Scenes::Reload passes on to RequestSceneLoad,
    // where it is reported as a failed load.
    return ReplaceScenes(-1, relativePath, error);
}

// A bad index is reported at once and leaves an earlier valid request standing. Of several valid
// requests in one frame the last wins: after 1 and then 2, scene 2 is loaded.
void Runtime::RequestSceneLoad(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= content_.SceneCount()) {
        SceneLoadFailed("there is no scene at build index " + std::to_string(buildIndex) + " (the build has " +
                            std::to_string(content_.SceneCount()) + ")",
                        ContentFault::Content);
        return;
    }
    requestedLoad_ = buildIndex;
}

void Runtime::SceneLoadFailed(const std::string& error, ContentFault fault) {
    Log::Error("scene load failed, staying in this scene: " + error);
    // The post-increment compares the old count, so only the first failure stores its message and
    // fault, while later ones are just counted.
    if (failedSceneLoads_++ == 0) {
        firstSceneLoadError_ = error;
        firstSceneLoadFault_ = fault;
    }
    for (RuntimeSystem* s : systems_) s->SceneLoadFailed(error);
}

void Runtime::NotifyApplicationPause(bool paused) {
    world_.ForEachActiveComponent([paused](Component& c) { c.ApplicationPause(paused); });
}

void Runtime::SetInBackground(bool inBackground) {
    input_.inBackground = inBackground;
    // The clock's copy tells whether this change was already handled. input_.inBackground cannot,
    // because Frame calls this after Apply has changed it. A repeated call with the same value
    // therefore neither notifies the systems nor flushes the store again.
    if (clock_.background == inBackground) return;
    clock_.background = inBackground;
    for (RuntimeSystem* s : systems_) s->ApplicationBackground(inBackground);
    // A phone may end an app in the background without a word: nothing may wait to be saved.
    if (inBackground && store_ && !store_->Flush())
        Log::Warning("going to the background with " + std::to_string(store_->UnsavedChanges()) +
                     " change(s) of the saved progress not on disk: " + store_->SaveProblem());
}

void Runtime::NotifyLowMemory() {
    ++lowMemoryWarnings_;
    for (RuntimeSystem* s : systems_) s->LowMemory();
}

void Runtime::RunFixedStep() {
    // While this is set, Time::DeltaTime gives the fixed step. It stays set through
    // ResumeFixedStep, so routines waiting for a fixed step read the same value as FixedUpdate.
    clock_.inFixedStep = true;
    ++clock_.fixedStepCount;
    scheduler_.BeginFixedStep(clock_.fixedStepCount);
    // Repeated in each step, so a component created in one step can start before the FixedUpdate
    // hooks of the next.
    world_.RunPendingStarts();
    for (RuntimeSystem* s : systems_) s->BeforeFixedUpdates();
    world_.ForEachActiveComponent(kFixedUpdateHook, [](Component& c) { c.FixedUpdate(); });
    for (RuntimeSystem* s : systems_) s->FixedStepPhysics(clock_.fixedDeltaTime);
    scheduler_.ResumeFixedStep();
    clock_.inFixedStep = false;
}

void Runtime::Frame(float unscaledDelta) {
    // 1. Input.
    input_.BeginFrame();
    // Swapping empties the queue before any handler runs. An event queued by a handler lands in
    // pendingInput_ and waits for the next frame, without disturbing the loop over inputWork_.
    inputWork_.swap(pendingInput_);
    for (const InputEvent& e : inputWork_) {
        // Compared for each event and not once per frame, so going to the background and coming
        // back within one frame still produces both notifications.
        const bool wasInBackground = input_.inBackground;
        input_.Apply(e);
        if (e.type == InputEvent::Type::FocusLost) NotifyApplicationPause(true);
        if (e.type == InputEvent::Type::FocusGained) NotifyApplicationPause(false);
        if (input_.inBackground != wasInBackground) SetInBackground(input_.inBackground);
        if (e.type == InputEvent::Type::LowMemory) NotifyLowMemory();
    }
    inputWork_.clear();

    // Comes after the input, so a background change from this frame is already in the clock when
    // the number of owed fixed steps is worked out.
    const int steps = clock_.BeginFrame(unscaledDelta);
    scheduler_.BeginFrame(clock_.frameCount);

    // 2. Starts.  3. Fixed steps.
    world_.RunPendingStarts();
    for (int i = 0; i < steps; ++i) RunFixedStep();
    // Fixed steps may have created components, which get their start here before the Update hooks.
    world_.RunPendingStarts();

    // 4. Pointer notifications.
    for (RuntimeSystem* s : systems_) s->PointerPhase();

    // 5. Frame hooks, routines, delayed calls.
    for (RuntimeSystem* s : systems_) s->BeforeUpdates();
    world_.ForEachActiveComponent(kUpdateHook, [](Component& c) { c.Update(); });
    scheduler_.ResumeFrame(clock_.time);
    scheduler_.RunDueCalls(clock_.time);

    // 6. Late hooks, tweens, cameras.
    world_.ForEachActiveComponent(kLateUpdateHook, [](Component& c) { c.LateUpdate(); });
    for (RuntimeSystem* s : systems_) s->LateFrame(clock_.deltaTime);

    // 7. Drawing.
    for (RuntimeSystem* s : systems_) s->Draw();

    // 8. End of frame.
    scheduler_.ResumeEndOfFrame();

    // 9. Free and load.
    world_.FreeDestroyed();
    if (requestedLoad_ >= 0) {
        int index = requestedLoad_;
        // Cleared before the load, so a request made while the new scene is being set up survives
        // to the end of the next frame.
        requestedLoad_ = -1;
        std::string error;
        // LoadScene sets lastLoadFault_ on each of its failing paths, so the value passed on
        // belongs to this failure.
        if (!LoadScene(index, &error)) SceneLoadFailed(error, lastLoadFault_);
    }
}

namespace {
GameClock& Clock() { return Runtime::Current()->clock(); }
}  // namespace

float Time::DeltaTime() {
    GameClock& c = Clock();
    // With a fixed step of 0.02 and a frame of 0.05, the same call gives 0.02 inside FixedUpdate
    // and 0.05 inside Update.
    return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}
float Time::UnscaledDeltaTime() { return Clock().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return Clock().fixedDeltaTime; }
float Time::TimeScale() { return Clock().timeScale; }
// Negative scales become 0, so scaled time can stop but not run backwards.
void Time::SetTimeScale(float scale) { Clock().timeScale = std::max(0.f, scale); }
bool Time::Held() { return Clock().held; }
void Time::SetHeld(bool held) { Clock().held = held; }
double Time::Now() { return Clock().time; }
double Time::UnscaledNow() { return Clock().unscaledTime; }
std::uint64_t Time::FrameCount() { return Clock().frameCount; }
std::uint64_t Time::FixedStepCount() { return Clock().fixedStepCount; }
int Time::TargetFrameRate() { return Clock().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { Clock().targetFrameRate = fps; }
int Time::VSyncCount() { return Clock().vSyncCount; }
void Time::SetVSyncCount(int count) { Clock().vSyncCount = std::max(0, count); }

bool Input::GetKey(Key k) { return Runtime::Current()->input().Held(k); }
bool Input::GetKeyDown(Key k) { return Runtime::Current()->input().WentDown(k); }
bool Input::GetKeyUp(Key k) { return Runtime::Current()->input().WentUp(k); }

void Scenes::Load(int buildIndex) { Runtime::Current()->RequestSceneLoad(buildIndex); }
int Scenes::Count() { return Runtime::Current()->content().SceneCount(); }
int Scenes::ActiveBuildIndex() { return Runtime::Current()->ActiveBuildIndex(); }
void Scenes::Reload() {
    Runtime* rt = Runtime::Current();
    // Files are forgotten at once, but read again only when the requested load is carried out.
    rt->content().ForgetFiles();
    rt->RequestSceneLoad(rt->ActiveBuildIndex());
}
bool Developer::Enabled() { return Runtime::Current()->developerMode(); }
bool Application::InBackground() { return Runtime::Current()->input().inBackground; }
bool Application::WentToBackground() { return Runtime::Current()->input().wentToBackground; }
bool Application::CameToForeground() { return Runtime::Current()->input().cameToForeground; }
bool Application::LowMemory() { return Runtime::Current()->input().lowMemory; }

int Layers::NameToLayer(std::string_view name) { return gCurrent->content().project().LayerIndex(name); }
std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    return gCurrent->content().project().LayerMask(names);
}

void Destroy(GameObject* obj) { gCurrent->world().Destroy(obj); }
void Destroy(Component* c) { gCurrent->world().Destroy(c); }

GameObject* Instantiate(GameObject& original, Transform* parent) {
    Runtime& rt = *gCurrent;
    std::vector<std::unique_ptr<GameObject>> objects;
    std::string error;
    if (!rt.content().BuildCopy(original, rt.world(), objects, &error)) {
        Log::Error("cannot copy '" + original.name() + "': " + error);
        return nullptr;
    }
    GameObject* root = objects.front().get();
    Transform& from = original.transform();
    Transform& to = root->transform();
    // Under a parent the copy takes the original's local values, so it sits there as the original
    // sits under its own parent. Without one it takes the world placement, so the copy of a nested
    // object appears where the original is.
    if (parent) {
        to.SetParent(parent, false);
        to.SetLocalPosition(from.localPosition());
        to.SetLocalRotation(from.localRotation());
        to.SetLocalScale(from.localScale());
    } else {
        to.SetPositionAndRotation(from.position(), from.rotation());
        to.SetLocalScale(from.lossyScale());
    }
    // Placement is finished before the world takes the objects over. The move hands over ownership
    // but does not relocate the objects, so root stays valid for the caller.
    rt.world().Adopt(std::move(objects), rt.world().CurrentScene(), true);
    return root;
}

}  // namespace sf

#include "platform/runtime/service_clients.hpp"

namespace sf {
namespace {
// Not owned here, and null until Install sets them, so callers must test what the getters return.
// Install replaces all three together, and a null argument removes that client.
AnalyticsService* gAnalytics = nullptr;
SocialService* gSocial = nullptr;
DependencyService* gDeps = nullptr;
}  // namespace
AnalyticsService* ServiceClients::Analytics() { return gAnalytics; }
SocialService* ServiceClients::Social() { return gSocial; }
DependencyService* ServiceClients::Dependencies() { return gDeps; }
void ServiceClients::Install(AnalyticsService* a, SocialService* s, DependencyService* d) {
    gAnalytics = a;
    gSocial = s;
    gDeps = d;
}
}  // namespace sf
