// Start-up as a player or a script meets it: the whole springfoot process, headless, from its
// start to the first frame of the level scene (the start-up scene opens the level at the end of
// frame 0, so frame 1 is the level's first), against a bare SDL program that makes a 1080 x 1920
// surface and a software renderer and presents once. The two run in turn, pair by pair, so the
// ratio holds when the machine's speed drifts; the counters are medians over the pairs.
//
//   not_drawn: --frames 2, the way a scripted headless run meets it (nothing is drawn, so no
//              art is rasterised)
//   drawn:     the same with frame 1 drawn and written as a PNG (--screenshot 1:...), so the
//              art that frame shows is rasterised
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs a program with its output thrown away; returns its wall time in seconds, or -1.
double RunTimed(const std::vector<std::string>& args) {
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
    if (failed) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(end - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

void BM_StartToFirstLevelFrame(benchmark::State& state) {
    const bool drawn = state.range(0) != 0;
    const fs::path dir = fs::temp_directory_path() / ("springfoot-bench-start-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> game = {SF_APP_PATH, "--headless", "--frames", "2", "--content", SF_CONTENT_DIR,
                                     "--save-dir", (dir / "save").string(), "--summary", (dir / "summary.json").string()};
    if (drawn) {
        game.push_back("--screenshot");
        game.push_back("1:" + (dir / "first.png").string());
    }
    const std::vector<std::string> bare = {SF_BARE_SDL_PATH};
    // Once each first: the save folder is made and the files are in the page cache.
    if (RunTimed(game) < 0 || RunTimed(bare) < 0) {
        state.SkipWithError("the game or the bare SDL start failed");
        return;
    }
    std::vector<double> games, bares, ratios;
    for (auto _ : state) {
        const double g = RunTimed(game);
        const double b = RunTimed(bare);
        if (g < 0 || b < 0) {
            state.SkipWithError("a run failed");
            break;
        }
        state.SetIterationTime(g);
        games.push_back(g);
        bares.push_back(b);
        ratios.push_back(g / b);
    }
    state.counters["game_ms"] = Median(games) * 1e3;
    state.counters["bare_sdl_ms"] = Median(bares) * 1e3;
    state.counters["ratio"] = Median(ratios);
    fs::remove_all(dir);
}
BENCHMARK(BM_StartToFirstLevelFrame)
    ->ArgName("drawn")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
