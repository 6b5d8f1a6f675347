// Finds a route through each shipped level: it plays the level with a simple autopilot (hold the
// body at a tilt, tap the boost and lift bars when they are full), tries a few tilts and habits,
// and writes the input of the first run that reaches the finish as a scripted-input file.
//   route_finder OUT_FOLDER [LEVEL...]
// The level scenario tests replay these files; run this again after changing a level.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/scene/physics.hpp"
#include "support/level_run.hpp"
#include "ui/ui_boost_manager.hpp"
#include "ui/ui_lift_manager.hpp"

namespace sf::test {
namespace {

struct Habit {
    float tilt;      // degrees the body is held at (positive: the left foot lower, kicks go right)
    bool boost;      // tap the boost bar whenever it is full
    bool lift;       // tap the lift bar when it is full and the body falls
};

constexpr std::uint64_t kLimit = 60 * 60;

// Plays one level with one habit; true when the round was won. The run's input is in
// run.recorder.
bool Play(LevelRun& run, int level, const Habit& h, std::string* why) {
    if (!run.Start(level, why)) return false;
    UiBoostManager* boostBar = run.rt.world().FindComponent<UiBoostManager>();
    UiLiftManager* liftBar = run.rt.world().FindComponent<UiLiftManager>();
    int held = 0;  // -1 D, 0 none, +1 A
    const char* tapping = nullptr;
    for (std::uint64_t f = 0; f < kLimit && run.won == 0; ++f) {
        if (run.frame == 20) {
            run.TapDown("tapSurface");
            tapping = "tapSurface";
        } else if (tapping) {
            run.TapUp(tapping);
            tapping = nullptr;
        } else if (run.frame > 30) {
            Rigidbody* body = run.Player().rb.Get();
            if (h.boost && boostBar->boostFilled() && !boostBar->boostIsGreen()) tapping = "boostBar";
            else if (h.lift && liftBar->liftReady() && body && body->Velocity().y < -1) tapping = "liftBar";
            if (tapping) run.TapDown(tapping);
        }
        float diff = h.tilt - run.Player().transform().rotation().PlanarAngle();
        while (diff > 180) diff -= 360;
        while (diff < -180) diff += 360;
        const int want = diff > 2 ? 1 : (diff < -2 ? -1 : 0);
        if (want != held) {
            if (held == 1) run.Key(Key::A, false);
            if (held == -1) run.Key(Key::D, false);
            if (want == 1) run.Key(Key::A, true);
            if (want == -1) run.Key(Key::D, true);
            held = want;
        }
        run.Step();
    }
    return run.won == 1;
}

}  // namespace
}  // namespace sf::test

int main(int argc, char** argv) {
    using namespace sf;
    using namespace sf::test;
    if (argc < 2) {
        std::fprintf(stderr, "usage: route_finder OUT_FOLDER [LEVEL...]\n");
        return 2;
    }
    Log::SetTerminalEnabled(false);
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    std::vector<int> levels;
    for (int i = 2; i < argc; ++i) levels.push_back(std::atoi(argv[i]));
    if (levels.empty())
        for (int l = 0; l < 10; ++l) levels.push_back(l);
    std::vector<Habit> habits;
    for (bool boost : {false, true})
        for (bool lift : {false, true})
            for (float tilt : {50.f, 60.f, 42.f, 70.f, 78.f, 85.f}) habits.push_back({tilt, boost, lift});
    int failed = 0;
    for (int level : levels) {
        bool found = false;
        for (const Habit& h : habits) {
            LevelRun run;
            std::string why;
            if (!Play(run, level, h, &why)) {
                if (!why.empty()) {
                    std::fprintf(stderr, "level %d: %s\n", level, why.c_str());
                    return 2;
                }
                continue;
            }
            std::string error;
            const auto file = out / ("level" + std::to_string(level) + ".json");
            if (!run.recorder.Save(file, &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 2;
            }
            std::printf("level %d: tilt %.0f%s%s, won at frame %llu -> %s\n", level, h.tilt, h.boost ? ", boost" : "",
                        h.lift ? ", lift" : "", static_cast<unsigned long long>(run.frame), file.string().c_str());
            found = true;
            break;
        }
        if (!found) {
            std::printf("level %d: no route found\n", level);
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
