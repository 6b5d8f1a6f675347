#pragma once
// Folders of a test's own under the system's temporary folder, for what the game or the test
// writes there (saves, traces, pictures, content), never shared by tests running at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace sf::test {

// A fresh, empty folder, "springfoot-<what>-<process>-<n>", removed with everything in it when
// it goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& what = "scratch") {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("springfoot-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
    // Writes a file of `contents` in the folder; its path.
    std::filesystem::path Write(const std::string& name, const std::string& contents) const {
        std::filesystem::path file = path_ / name;
        std::ofstream(file, std::ios::binary) << contents;
        return file;
    }

private:
    std::filesystem::path path_;
};

// The running test's folder for `what`, "springfoot-<what>-<process>-<test name>", for a fixture
// that decides itself when it goes (one may keep it for a look when the test failed). Anything an
// earlier run left there is removed; the folder itself is not made.
inline std::filesystem::path TestFolder(const std::string& what) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("springfoot-" + what + "-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace sf::test
