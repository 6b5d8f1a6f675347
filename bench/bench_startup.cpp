// Start-up as a player or a script meets it: the whole springfoot process from its start to the
// first frame of the level scene (the start-up scene opens the level at the end of frame 0, so
// frame 1 is the level's first), against a bare SDL program that makes a frame of the same size
// and presents it once (bare_sdl_start). The two run in turn, pair by pair, so the ratio holds
// when the machine's speed drifts; the counters are medians over the pairs.
//
//   0 headless:  --headless --frames 2, the way a scripted run meets it (nothing is drawn), against
//                a bare 540 x 960 surface with a software renderer (the headless frame's size)
//   1 drawn:     the same with frame 1 drawn and written as a PNG (--screenshot 1:...), so the
//                art that frame shows is rasterised
//   2 windowed:  --frames 2 in a window: the level's first frame drawn and presented, against a
//                bare SDL window of the same size presenting once. Needs a display (scripts/bench
//                starts Xvfb); skipped without one. The art the first run rasterised is kept in
//                the save folder (art-cache), as a player's every-day start finds it.
//   3 windowed, first start: the same with the art cache emptied before each run, as the very
//                first start after the game is installed (or its art changed) meets it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Timed {
    double wall = -1;  // seconds from the spawn to its end, or -1 when it failed
    double cpu = 0;    // seconds its threads ran (user and system)
};

// Runs a program with its output thrown away and times it.
Timed RunTimed(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return {};
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return {std::chrono::duration<double>(end - start).count(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// The game's first frame and window: half the reference size of content/project.json.
constexpr int kFrameWidth = 540, kFrameHeight = 960;

void BM_StartToFirstLevelFrame(benchmark::State& state) {
    const bool drawn = state.range(0) == 1;
    const bool firstStart = state.range(0) == 3;
    const bool windowed = state.range(0) == 2 || firstStart;
    if (windowed && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display for a window (run under xvfb-run)");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("springfoot-bench-start-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> game = {SF_APP_PATH, "--frames", "2", "--content", SF_CONTENT_DIR,
                                     "--save-dir", (dir / "save").string(), "--summary", (dir / "summary.json").string(),
                                     "--screen", std::to_string(kFrameWidth) + "x" + std::to_string(kFrameHeight)};
    if (!windowed) game.push_back("--headless");
    if (drawn) {
        game.push_back("--screenshot");
        game.push_back("1:" + (dir / "first.png").string());
    }
    std::vector<std::string> bare = {SF_BARE_SDL_PATH, std::to_string(kFrameWidth), std::to_string(kFrameHeight)};
    if (windowed) bare.push_back("--window");
    // Once each first: the save folder is made and the files are in the page cache.
    if (RunTimed(game).wall < 0 || RunTimed(bare).wall < 0) {
        state.SkipWithError("the game or the bare SDL start failed");
        return;
    }
    std::vector<double> games, bares, ratios, gameCpus, bareCpus, cpuRatios;
    for (auto _ : state) {
        if (firstStart) fs::remove_all(dir / "save" / "art-cache");
        const Timed g = RunTimed(game);
        const Timed b = RunTimed(bare);
        if (g.wall < 0 || b.wall < 0) {
            state.SkipWithError("a run failed");
            break;
        }
        state.SetIterationTime(g.wall);
        games.push_back(g.wall);
        bares.push_back(b.wall);
        ratios.push_back(g.wall / b.wall);
        gameCpus.push_back(g.cpu);
        bareCpus.push_back(b.cpu);
        if (b.cpu > 0) cpuRatios.push_back(g.cpu / b.cpu);
    }
    state.counters["game_ms"] = Median(games) * 1e3;
    state.counters["bare_sdl_ms"] = Median(bares) * 1e3;
    state.counters["ratio"] = Median(ratios);
    // The same pairs by the time their threads ran: what a busy machine's waits leave out.
    state.counters["game_cpu_ms"] = Median(gameCpus) * 1e3;
    state.counters["bare_sdl_cpu_ms"] = Median(bareCpus) * 1e3;
    state.counters["cpu_ratio"] = Median(cpuRatios);
    fs::remove_all(dir);
}
BENCHMARK(BM_StartToFirstLevelFrame)
    ->ArgName("headless0_drawn1_windowed2_first3")
    ->DenseRange(0, 3)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
