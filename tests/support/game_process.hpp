#pragma once
// The game's executable run as a child process, the way a player's shell or a script starts it.
// Every test that starts the game goes through RunGame. In a cross-compiled build (arm64 on this
// machine) the game is an arm64 program too, and it starts through the same emulator that runs
// the tests (CMAKE_CROSSCOMPILING_EMULATOR, given as SF_APP_EMULATOR), since the machine itself
// cannot execute it.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifndef SF_APP_EMULATOR
#define SF_APP_EMULATOR ""
#endif

namespace sf::test {

// Where the game's standard error goes.
enum class Streams {
    Together,  // into GameRun::output, after standard output as the game writes it
    Apart,     // into GameRun::err, so that GameRun::output is standard output alone
};

struct GameRun {
    int exitCode = -1;   // the game's exit code; -1 when it did not exit by itself (a signal)
    std::string output;  // standard output, with standard error for Streams::Together
    std::string err;     // standard error, for Streams::Apart
};

// For a run with a window: the off-screen video driver and SDL's driver libraries keep
// allocations of their own until the process ends, which a sanitizer build would report as the
// game's leaks.
inline constexpr const char* kNoDriverLeakChecks = "ASAN_OPTIONS=detect_leaks=0";

// The words that start the game on this machine: the emulator (if the build needs one) and the
// executable.
inline std::string GameCommand() {
    const std::string emulator = SF_APP_EMULATOR;
    return emulator.empty() ? std::string(SF_APP_PATH) : emulator + " " + SF_APP_PATH;
}

// Runs the game with `args` (shell words, quoted by the caller where needed) and `env`
// ("NAME=value ..." set for this run alone), and waits for it to end.
inline GameRun RunGame(const std::string& args, const std::string& env = "", Streams streams = Streams::Together) {
    GameRun run;
    std::string errFile;
    std::string redirect = " 2>&1";
    if (streams == Streams::Apart) {
        std::string pattern = (std::filesystem::temp_directory_path() / "springfoot-stderr-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            run.err = "cannot make a file for the game's standard error: " + std::string(std::strerror(errno));
            return run;
        }
        ::close(fd);
        errFile = pattern;
        redirect = " 2>'" + errFile + "'";
    }
    const std::string command = env + (env.empty() ? "" : " ") + GameCommand() + " " + args + redirect;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
        run.output = "cannot start the game (" + command + "): " + std::strerror(errno);
    } else {
        std::array<char, 4096> buf;
        while (const std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) run.output.append(buf.data(), n);
        const int status = ::pclose(p);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (!errFile.empty()) {
        std::ifstream e(errFile);
        run.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
        std::filesystem::remove(errFile);
    }
    return run;
}

}  // namespace sf::test
