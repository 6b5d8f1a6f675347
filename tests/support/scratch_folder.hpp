#pragma once
// A folder of the running test's own, for what the game writes in it (saves, traces, pictures):
// "springfoot-<what>-<process>-<test name>" under the system's temporary folder, so that tests
// running at once never share one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace sf::test {

// The running test's folder for `what`, with anything an earlier run left there removed (the
// folder itself is not made).
inline std::filesystem::path ScratchFolder(const std::string& what) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("springfoot-" + what + "-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace sf::test
