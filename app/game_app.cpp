#include "game_app.hpp"

#include "build_id.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "flow/game_events.hpp"
#include "flow/ghost_record.hpp"
#include "flow/level_manager.hpp"
#include "flow/level_records_manager.hpp"
#include "flow/pref_keys.hpp"
#include "platform/content/files.hpp"
#include "platform/render/haptics.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/storage/key_value_store.hpp"
#include "player/player_manager.hpp"
#include "player/value_assets.hpp"
#include "platform/content/scripted_input.hpp"
#include "platform/render/window.hpp"
#include "platform/scene/audio_system.hpp"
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
    j["roundTime"] = roundTime ? nlohmann::json(*roundTime) : nlohmann::json(nullptr);
    j["stars"] = stars ? nlohmann::json(*stars) : nlohmann::json(nullptr);
    j["bestTime"] = bestTime ? nlohmann::json(*bestTime) : nlohmann::json(nullptr);
    j["loseReason"] = loseReason ? nlohmann::json(*loseReason) : nlohmann::json(nullptr);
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
            // Squares of floats are exact in double: the same sum on every processor (hypot is not).
            const double dx = p.x - last_.x, dy = p.y - last_.y;
            distance += std::sqrt(dx * dx + dy * dy);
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

namespace {

// One run of the game, told as its phases: where it saves, what it plays, the window and the
// first scene, the frames, and what it reports. A phase that cannot go on logs why and returns
// false: the run could not start. The parts are let go in the reverse order of the members.
class GameRun {
public:
    explicit GameRun(const AppOptions& o) : o_(o) {}

    int Play() {
        OpenSaveFolder();
        if (!FindDisplay()) return exit_code::kCannotStart;
        services_ = SetUpServices(saveDir_, o_.headless);  // the sound output, before the runtime
        rt_ = std::make_unique<Runtime>();
        if (!OpenContent()) return CannotStart();
        if (!FindFirstScene()) return exit_code::kCannotStart;
        OpenProgress();
        if (!ReadInputAndPrepareOutputs()) return exit_code::kCannotStart;
        if (!OpenWindowOnFirstScene()) return CannotStart();
        AddPlayerDevices();
        const std::int64_t frames = PlayFrames();
        RunFailures failures = CollectFailures();
        const RunSummary summary = Summarise(frames, failures);
        Report(summary, failures);
        reported_ = true;
        return failures.ExitCode();
    }

private:
    // The save folder holds the progress, the outbox and the log file.
    void OpenSaveFolder() {
        namespace fs = std::filesystem;
        // With the summary on standard output, that is all standard output holds.
        if (o_.summary == "-") Log::SetPlainToStandardError(true);
        saveDir_ = o_.saveDir;
        if (saveDir_.empty()) {
            // The platform's folder for the game's own files (on a phone, the app's storage).
            std::string why;
            saveDir_ = files::PrefFolder("springfoot", &why);
            if (saveDir_.empty()) {
                saveDir_ = DefaultDataFolder();
                Log::Plain("no per-user folder from the platform (" + why + "); saving in " + saveDir_.string());
            }
        }
        std::error_code ec;
        fs::create_directories(saveDir_, ec);
        if (ec) Log::Warning("cannot create the save folder " + saveDir_.string() + ": " + ec.message());
        Log::SetFile(saveDir_ / "springfoot.log");
        Random::Seed(o_.seed);
    }

    // A window run with no display says so at once, before the sound and the content open.
    bool FindDisplay() {
        std::string why;
        if (o_.headless || Window::FindDisplay(&why)) return true;
        Log::Error("cannot open a window: " + why + "; run with --headless to play without one");
        return false;
    }

    bool OpenContent() {
        rt_->SetDeveloperMode(o_.developer);
        std::string error;
        if (rt_->OpenContent(o_.content, &error)) return true;
        Log::Error("cannot open the content: " + error);
        return false;
    }

    // The start-up scene, or the build scene --scene names.
    bool FindFirstScene() {
        if (o_.scene.empty()) return true;
        std::vector<std::string> build;
        for (int i = 0; i < rt_->content().SceneCount(); ++i) build.push_back(rt_->content().ScenePath(i));
        std::string error;
        firstScene_ = FindBuildScene(build, o_.scene, &error);
        if (firstScene_ >= 0) return true;
        Log::Error("--scene: " + error);
        return false;
    }

    void OpenProgress() {
        store_ = SqliteKeyValueStore::Open(saveDir_ / "progress.db");
        rt_->SetStore(store_.get());
        if (o_.level) store_->Set(PrefKeys::LEVEL, *o_.level);
    }

    // The scripted input is read, and every file the run will write can be made, before the run
    // spends any time.
    bool ReadInputAndPrepareOutputs() {
        namespace fs = std::filesystem;
        std::string error;
        if (!o_.input.empty() && !script_.Load(o_.input, &error)) {
            Log::Error(error);
            return false;
        }
        // Physics may part between processors (a phone's C library and compiler are not the
        // desktop's; docs/architecture.md, "Determinism"): a recording from another one is played
        // as input, not as the same round.
        const RecordingOrigin& from = script_.origin();
        if (!from.processor.empty() && from.processor != ThisProcessor())
            Log::Warning("--input: " + o_.input.string() + " was recorded on " + from.processor + " (" +
                         (from.build.empty() ? "build not named" : from.build) + "); on " + ThisProcessor() +
                         " the same input may play a different round");
        recorder_.origin.build = SF_BUILD_ID;
        GhostRecord::RecordingBuild = SF_BUILD_ID;
        for (const auto& [file, flag] :
             {std::pair{o_.record, "--record"}, std::pair{fs::path(o_.summary), "--summary"}}) {
            if (file.empty() || file == "-") continue;
            if (!PrepareOutputFile(file, flag, &error)) {
                Log::Error(error);
                return false;
            }
        }
        if (!o_.trace.empty() && !trace_.Open(o_.trace, &error)) {
            Log::Error(error);
            return false;
        }
        if (!o_.ghostTrace.empty() && !ghostTrace_.Open(o_.ghostTrace, &error)) {
            Log::Error(error);
            return false;
        }
        return true;
    }

    // The code of a run that could not start: its own when an art, font or sound file the
    // content names is missing or broken.
    int CannotStart() const {
        return rt_->LastLoadFault() == ContentFault::File ? exit_code::kFileUnusable : exit_code::kCannotStart;
    }

    // The window opens first, so the first scene lays out its UI for the real screen. A first
    // scene that cannot load ends a headless run; a window stays open on the error panel, so a
    // player (or the designer) sees what is wrong at once.
    bool OpenWindowOnFirstScene() {
        rt_->AddSystem(&watcher_);
        if (!o_.trace.empty()) rt_->AddSystem(&trace_);
        if (!o_.ghostTrace.empty()) rt_->AddSystem(&ghostTrace_);
        loop_ = std::make_unique<FrameLoop>(*rt_, o_);
        std::string error;
        if (!loop_->Open(saveDir_ / "art-cache", &error)) {
            Log::Error(error);
            return false;
        }
        if (!rt_->LoadScene(firstScene_, &error)) {
            Log::Error((firstScene_ == 0 ? std::string("cannot load the start-up scene: ")
                                         : "cannot load scene " + std::to_string(firstScene_) + ": ") +
                       error);
            if (o_.headless) return false;
            firstSceneError_ = error;
            firstSceneCode_ = CannotStart();
        }
        return true;
    }

    // What only a player in front of a window has: notices on the screen, and vibration on a
    // phone or a controller that rumbles.
    void AddPlayerDevices() {
        if (o_.headless) return;
        notices_ = std::make_unique<PlayerNotices>(*rt_, *store_);
        rt_->AddSystem(notices_.get());
        if (!firstSceneError_.empty()) notices_->SceneLoadFailed(firstSceneError_);
        haptics_ = std::make_unique<SdlHaptics>();
        Haptics::Install(haptics_.get());
    }

    // Headless runs stop when the round ends (or after 36000 frames), or when a scene the game
    // asked for cannot be loaded; a window runs until closed.
    std::int64_t PlayFrames() {
        const std::int64_t limit =
            o_.frames.value_or(o_.headless ? 36000 : std::numeric_limits<std::int64_t>::max());
        const bool stopAtRoundEnd = o_.headless && !o_.frames.has_value();
        return loop_->Run(
            limit,
            [&] { return (stopAtRoundEnd && watcher_.ended) || (o_.headless && rt_->FailedSceneLoads() > 0); },
            script_, o_.record.empty() ? nullptr : &recorder_);
    }

    RunFailures CollectFailures() {
        RunFailures failures;
        std::string error;
        if (!firstSceneError_.empty())
            failures.Add(firstSceneCode_, "the first scene could not be loaded: " + firstSceneError_);
        if (rt_->FailedSceneLoads() > 0)
            failures.Add(rt_->FirstSceneLoadFault() == ContentFault::File ? exit_code::kFileUnusable
                                                                           : exit_code::kSceneNotLoaded,
                         "a scene could not be loaded: " + rt_->FirstSceneLoadError());
        if (!o_.record.empty() && !recorder_.Save(o_.record, &error)) {
            Log::Error(error);
            failures.Add(exit_code::kOutputNotWritten, error);
        }
        for (TraceWriter* trace : {&trace_, &ghostTrace_}) {
            if (!trace->Close(&error)) {
                Log::Error(error);
                failures.Add(exit_code::kOutputNotWritten, error);
            }
        }
        progress_ = ReportProgress(*store_);
        if (progress_.lost && o_.headless)
            failures.Add(exit_code::kProgressNotSaved, "progress was not saved: " + progress_.problem);
        if (loop_->ScreenshotFailures() > 0)
            failures.Add(exit_code::kOutputNotWritten,
                         std::to_string(loop_->ScreenshotFailures()) + " screenshot(s) could not be written");
        return failures;
    }

    RunSummary Summarise(std::int64_t frames, const RunFailures& failures) {
        RunSummary s;
        s.frames = frames;
        s.gameTime = rt_->clock().time;
        s.savedLevel = store_->Get(PrefKeys::LEVEL).value_or(1);
        if (const auto* levels = rt_->world().FindComponent<LevelManager>(); levels && levels->CurrentLevel())
            s.shownLevel = levels->ShownNumber();
        if (auto* score = FindAsset<Score>(*rt_, "score")) s.score = score->Value();
        if (auto* jumps = FindAsset<JumpsCount>(*rt_, "jumpsCount")) s.bounces = jumps->Value();
        if (const auto* records = rt_->world().FindComponent<LevelRecordsManager>()) {
            if (records->RoundTimeMs()) s.roundTime = *records->RoundTimeMs() / 1000.0;
            if (records->RoundStars() > 0) s.stars = records->RoundStars();
            if (records->Record()) s.bestTime = records->Record()->bestTimeMs / 1000.0;
        }
        s.roundsWon = watcher_.won;
        s.roundsLost = watcher_.lost;
        if (const auto* events = rt_->world().FindComponent<GameEvents>(); events && !events->LoseReason().empty())
            s.loseReason = events->LoseReason();
        s.sceneLoads = static_cast<int>(rt_->SceneLoads());
        s.distance = static_cast<float>(watcher_.distance);
        s.rises = watcher_.rises;
        s.scene = rt_->ActiveBuildIndex();
        s.turned = static_cast<float>(watcher_.turned);
        const ServiceCounts counts = CountServices(*rt_);
        s.soundsPlayed = counts.soundsPlayed;
        s.analyticsEvents = counts.analyticsEvents;
        s.progressSaved = progress_.saved;
        s.failures = failures.Messages();
        return s;
    }

    // The summary where --summary asks for it (a failure to write it is one more failure), else
    // one line in the log.
    void Report(const RunSummary& s, RunFailures& failures) {
        if (!o_.summary.empty()) {
            if (o_.summary == "-") {
                std::printf("%s\n", s.ToJson().c_str());
            } else {
                std::ofstream out(o_.summary);
                out << s.ToJson() << "\n";
                out.flush();
                if (!out) {
                    Log::Error("--summary: cannot write the summary to " + o_.summary);
                    failures.Add(exit_code::kOutputNotWritten, "the summary could not be written to " + o_.summary);
                }
            }
        } else {
            Log::Plain("ran " + std::to_string(s.frames) + " frames, " + std::to_string(s.gameTime) + " s of game time; " +
                       (s.shownLevel ? "Level " + std::to_string(*s.shownLevel) + " (saved level " : "no level (saved level ") +
                       std::to_string(s.savedLevel) + "), bounces " + std::to_string(static_cast<int>(s.bounces)) +
                       ", score " + std::to_string(static_cast<int>(s.score)));
        }
        if (!progress_.saved && o_.summary.empty()) Log::Warning("progress is not saved: " + progress_.problem);
    }

    // Whether the run may leave without tearing down: the sound output writing a wave file must
    // be closed to finish the file, and a sanitizer's leak check reads what is still held at exit.
    // Only a run that reported leaves so; one that could not start tears down what it opened.
    static bool LeavesAtOnce() {
#if defined(__SANITIZE_ADDRESS__)
        return false;
#else
        return AudioSystem::DeviceOptions().backend != AudioDeviceOptions::Backend::WaveFile;
#endif
    }

public:
    // Leaves the process with `code` once what must reach the disk is closed: the services (the
    // dependency check ends, uploads get their last flush, the outbox is closed) and the saved
    // progress, both of which wrote every change as it came; the log writes each line as it goes.
    // The rest (the world, the sound output and its mixer thread, the window, the textures) the
    // system takes back at once: tearing it down costs the mixer's next wake-up and the freeing
    // of every object. Returns `code` when the run must tear down instead.
    int Leave(int code) {
        if (!reported_ || !LeavesAtOnce()) return code;
        services_.reset();
        rt_->SetStore(nullptr);
        store_.reset();
        std::fflush(nullptr);
        std::_Exit(code);
    }

private:
    struct UninstallHaptics {
        ~UninstallHaptics() { Haptics::Install(nullptr); }
    };

    const AppOptions& o_;
    std::filesystem::path saveDir_;
    std::unique_ptr<GameServices> services_;
    std::unique_ptr<Runtime> rt_;
    int firstScene_ = 0;
    std::string firstSceneError_;  // a window whose first scene cannot load shows this
    int firstSceneCode_ = exit_code::kCannotStart;
    std::unique_ptr<KeyValueStore> store_;
    ScriptedInput script_;
    InputRecorder recorder_;
    RoundWatcher watcher_;
    TraceWriter trace_;
    TraceWriter ghostTrace_{TraceWriter::Follows::Ghost};
    std::unique_ptr<FrameLoop> loop_;
    std::unique_ptr<PlayerNotices> notices_;
    std::unique_ptr<SdlHaptics> haptics_;
    UninstallHaptics uninstallHaptics_;
    ProgressReport progress_;
    bool reported_ = false;  // the run played and reported: every output file is written and closed
};

}  // namespace

int RunGame(const AppOptions& options) {
    GameRun run(options);
    return run.Leave(run.Play());
}

}  // namespace sf
