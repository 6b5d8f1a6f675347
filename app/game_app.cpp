#include "game_app.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "flow/game_events.hpp"
#include "flow/level_manager.hpp"
#include "flow/pref_keys.hpp"
#include "platform/core/files.hpp"
#include "platform/core/haptics.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/core/runtime.hpp"
#include "platform/storage/key_value_store.hpp"
#include "player/player_manager.hpp"
#include "player/value_assets.hpp"
#include "platform/core/scripted_input.hpp"
#include "platform/scene/physics.hpp"
#include "run_report.hpp"
#include "trace_writer.hpp"
#include "window_loop.hpp"
#include "services_setup.hpp"

namespace sf {

std::string RunSummary::ToJson() const {
    nlohmann::json j{{"frames", frames},           {"gameTime", gameTime},     {"savedLevel", savedLevel},
                     {"score", score},             {"bounces", bounces},       {"roundsWon", roundsWon},
                     {"roundsLost", roundsLost},   {"analyticsEvents", analyticsEvents},
                     {"soundsPlayed", soundsPlayed}, {"sceneLoads", sceneLoads}, {"distance", distance},
                     {"rises", rises},             {"turned", turned},         {"scene", scene}};
    j["shownLevel"] = shownLevel ? nlohmann::json(*shownLevel) : nlohmann::json(nullptr);
    j["progressSaved"] = progressSaved;
    j["failures"] = failures;
    return j.dump(2);
}

namespace {

// Counts round ends in whatever level scene is loaded, and how far the player body travels,
// how often it is sent upward after falling and how far it turns. The body is the player
// root's, or in a scene without one (the test levels) the rigid body tagged "Player".
class RoundWatcher : public RuntimeSystem {
public:
    int won = 0, lost = 0;
    bool ended = false;
    double distance = 0;
    int rises = 0;
    double turned = 0;
    void LateFrame(float dt) override {
        PlayerManager* player = PlayerManager::Instance.Get();
        Transform* body = player ? &player->transform() : taggedBody_.Get();
        if (!body) {
            hasLast_ = false;
            return;
        }
        const Vector3 p = body->position();
        const float angle = body->rotation().PlanarAngle();
        if (hasLast_) {
            distance += std::hypot(p.x - last_.x, p.y - last_.y);
            turned += std::fabs(std::remainder(angle - lastAngle_, 360.f));
            if (dt > 0) {
                // Falling faster than 1 m/s, then rising faster than 1 m/s: one rise.
                const float vy = (p.y - last_.y) / dt;
                if (vy < -1) falling_ = true;
                if (vy > 1 && falling_) {
                    ++rises;
                    falling_ = false;
                }
            }
        }
        last_ = p;
        lastAngle_ = angle;
        hasLast_ = true;
    }
    void SceneLoaded() override {
        hasLast_ = false;
        falling_ = false;
        taggedBody_ = FindTaggedPlayerBody(CurrentWorld());
        if (GameEvents* ge = CurrentWorld().FindComponent<GameEvents>(true)) {
            ge->OnPlayerWon.Add(ge, [this] {
                ++won;
                ended = true;
            });
            ge->OnPlayerLost.Add(ge, [this] {
                ++lost;
                ended = true;
            });
        }
    }

private:
    Vector3 last_;
    float lastAngle_ = 0;
    bool hasLast_ = false;
    bool falling_ = false;
    Ref<Transform> taggedBody_;
};

template <class T>
T* FindAsset(Runtime& rt, const char* name) {
    std::string ignored;
    return dynamic_cast<T*>(rt.content().GetAsset(name, &ignored));
}

}  // namespace

int FindBuildScene(const std::vector<std::string>& build, const std::string& scene, std::string* error) {
    const int count = static_cast<int>(build.size());
    const std::string range = count > 0 ? "0 to " + std::to_string(count - 1) : "none";
    // A whole number is a build index.
    if (!scene.empty() && scene.find_first_not_of("0123456789", scene[0] == '-' ? 1 : 0) == std::string::npos &&
        scene != "-") {
        long long index = -1;
        try {
            index = std::stoll(scene);
        } catch (...) {
            index = -1;
        }
        if (index >= 0 && index < count) return static_cast<int>(index);
        *error = "no scene at build index " + scene + " (the build has indices " + range + ")";
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path p(build[i]);
        if (scene == build[i] || scene == (p.parent_path() / p.stem()).generic_string() || scene == p.stem().string())
            return i;
    }
    *error = "no scene named '" + scene + "' in the build (name a file of build.json, such as '" +
             (count > 0 ? std::filesystem::path(build[count - 1]).stem().string() : std::string("level")) +
             "', or a build index from " + range + ")";
    return -1;
}

int RunGame(const AppOptions& o) {
    namespace fs = std::filesystem;
    // With the summary on standard output, that is all standard output holds.
    if (o.summary == "-") Log::SetPlainToStandardError(true);
    fs::path saveDir = o.saveDir;
    if (saveDir.empty()) {
        // The platform's folder for the game's own files (on a phone, the app's storage).
        std::string why;
        saveDir = files::PrefFolder("springfoot", &why);
        if (saveDir.empty()) {
            saveDir = DefaultDataFolder();
            Log::Plain("no per-user folder from the platform (" + why + "); saving in " + saveDir.string());
        }
    }
    std::error_code ec;
    fs::create_directories(saveDir, ec);
    if (ec) Log::Warning("cannot create the save folder " + saveDir.string() + ": " + ec.message());
    Log::SetFile(saveDir / "springfoot.log");
    Random::Seed(o.seed);
    std::unique_ptr<GameServices> services = SetUpServices(saveDir, o.headless);

    Runtime rt;
    rt.SetDeveloperMode(o.developer);
    std::string error;
    if (!rt.OpenContent(o.content, &error)) {
        Log::Error("cannot open the content: " + error);
        return 2;
    }
    int firstScene = 0;
    if (!o.scene.empty()) {
        std::vector<std::string> build;
        for (int i = 0; i < rt.content().SceneCount(); ++i) build.push_back(rt.content().ScenePath(i));
        firstScene = FindBuildScene(build, o.scene, &error);
        if (firstScene < 0) {
            Log::Error("--scene: " + error);
            return 2;
        }
    }
    std::unique_ptr<KeyValueStore> store = SqliteKeyValueStore::Open(saveDir / "progress.db");
    rt.SetStore(store.get());
    if (o.level) store->Set(PrefKeys::LEVEL, *o.level);

    ScriptedInput script;
    if (!o.input.empty() && !script.Load(o.input, &error)) {
        Log::Error(error);
        return 2;
    }
    InputRecorder recorder;
    for (const auto& [file, flag] : {std::pair{o.record, "--record"}, std::pair{fs::path(o.summary), "--summary"}}) {
        if (file.empty() || file == "-") continue;
        if (!PrepareOutputFile(file, flag, &error)) {
            Log::Error(error);
            return exit_code::kCannotStart;
        }
    }

    RoundWatcher watcher;
    rt.AddSystem(&watcher);
    TraceWriter trace;
    if (!o.trace.empty()) {
        if (!trace.Open(o.trace, &error)) {
            Log::Error(error);
            return exit_code::kCannotStart;
        }
        rt.AddSystem(&trace);
    }

    FrameLoop loop(rt, o);
    if (!loop.Open(&error)) {
        Log::Error(error);
        return 2;
    }

    if (!rt.LoadScene(firstScene, &error)) {
        Log::Error((firstScene == 0 ? std::string("cannot load the start-up scene: ")
                                    : "cannot load scene " + std::to_string(firstScene) + ": ") +
                   error);
        return 2;
    }

    std::unique_ptr<PlayerNotices> notices;
    if (!o.headless) {
        notices = std::make_unique<PlayerNotices>(rt, *store);
        rt.AddSystem(notices.get());
    }
    // Vibration on a phone or a controller that rumbles; a headless run has none.
    std::unique_ptr<SdlHaptics> haptics;
    if (!o.headless) {
        haptics = std::make_unique<SdlHaptics>();
        Haptics::Install(haptics.get());
    }
    struct UninstallHaptics {
        ~UninstallHaptics() { Haptics::Install(nullptr); }
    } uninstallHaptics;

    // Headless runs stop when the round ends (or after 36000 frames), or when a scene the game
    // asked for cannot be loaded; a window runs until closed.
    const std::int64_t limit = o.frames.value_or(o.headless ? 36000 : std::numeric_limits<std::int64_t>::max());
    const bool stopAtRoundEnd = o.headless && !o.frames.has_value();
    const std::int64_t frame = loop.Run(
        limit, [&] { return (stopAtRoundEnd && watcher.ended) || (o.headless && rt.FailedSceneLoads() > 0); }, script,
        o.record.empty() ? nullptr : &recorder);

    RunFailures failures;
    if (rt.FailedSceneLoads() > 0)
        failures.Add(exit_code::kSceneNotLoaded, "a scene could not be loaded: " + rt.FirstSceneLoadError());
    if (!o.record.empty() && !recorder.Save(o.record, &error)) {
        Log::Error(error);
        failures.Add(exit_code::kOutputNotWritten, error);
    }
    if (!trace.Close(&error)) {
        Log::Error(error);
        failures.Add(exit_code::kOutputNotWritten, error);
    }
    const ProgressReport progress = ReportProgress(*store);
    if (progress.lost && o.headless) failures.Add(exit_code::kProgressNotSaved, "progress was not saved: " + progress.problem);
    if (loop.ScreenshotFailures() > 0)
        failures.Add(exit_code::kOutputNotWritten, std::to_string(loop.ScreenshotFailures()) + " screenshot(s) could not be written");

    RunSummary s;
    s.frames = frame;
    s.gameTime = rt.clock().time;
    s.savedLevel = store->Get(PrefKeys::LEVEL).value_or(1);
    if (const auto* levels = rt.world().FindComponent<LevelManager>(); levels && levels->CurrentLevel())
        s.shownLevel = levels->ShownNumber();
    if (auto* score = FindAsset<Score>(rt, "score")) s.score = score->Value();
    if (auto* jumps = FindAsset<JumpsCount>(rt, "jumpsCount")) s.bounces = jumps->Value();
    s.roundsWon = watcher.won;
    s.roundsLost = watcher.lost;
    s.sceneLoads = static_cast<int>(rt.SceneLoads());
    s.distance = static_cast<float>(watcher.distance);
    s.rises = watcher.rises;
    s.scene = rt.ActiveBuildIndex();
    s.turned = static_cast<float>(watcher.turned);
    const ServiceCounts counts = CountServices(rt);
    s.soundsPlayed = counts.soundsPlayed;
    s.analyticsEvents = counts.analyticsEvents;
    s.progressSaved = progress.saved;
    s.failures = failures.Messages();
    if (!o.summary.empty()) {
        if (o.summary == "-") {
            std::printf("%s\n", s.ToJson().c_str());
        } else {
            std::ofstream out(o.summary);
            out << s.ToJson() << "\n";
            out.flush();
            if (!out) {
                Log::Error("--summary: cannot write the summary to " + o.summary);
                failures.Add(exit_code::kOutputNotWritten, "the summary could not be written to " + o.summary);
            }
        }
    } else {
        Log::Plain("ran " + std::to_string(s.frames) + " frames, " + std::to_string(s.gameTime) + " s of game time; " +
                   (s.shownLevel ? "Level " + std::to_string(*s.shownLevel) + " (saved level " : "no level (saved level ") +
                   std::to_string(s.savedLevel) + "), bounces " + std::to_string(static_cast<int>(s.bounces)) + ", score " +
                   std::to_string(static_cast<int>(s.score)));
    }
    if (!progress.saved && o.summary.empty()) Log::Warning("progress is not saved: " + progress.problem);
    return failures.ExitCode();
}

}  // namespace sf
