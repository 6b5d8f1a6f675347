// The game run headless at a phone's screen sizes: the frame it draws has the size asked for,
// and a size that is not WIDTHxHEIGHT is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/game_process.hpp"

namespace sf::test {
namespace {

namespace fs = std::filesystem;

// The game's exit code for a headless run at the given flags; what it prints is not looked at.
int ExitCode(const std::string& args) {
    return RunGame("--content " SF_CONTENT_DIR " --headless " + args + " --summary /dev/null").exitCode;
}

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const fs::path& png) {
    std::ifstream in(png, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

TEST(ScreenSize, TheHeadlessFrameHasTheSizeAskedFor) {
    const fs::path dir = fs::temp_directory_path() / ("springfoot-screen-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::pair<const char*, std::pair<int, int>> cases[] = {
        {"", {540, 960}}, {"--screen 1080x1920", {1080, 1920}}, {"--screen 1080x2400", {1080, 2400}}};
    for (const auto& [flag, size] : cases) {
        const fs::path png = dir / "frame.png";
        ASSERT_EQ(ExitCode(std::string(flag) + " --frames 3 --screenshot 2:" + png.string() + " --save-dir " + dir.string()), 0)
            << flag;
        EXPECT_EQ(PngSize(png), size) << flag;
    }
    for (const char* bad : {"1080", "0x1920", "1080x", "x2400", "1080x99999", "wide"})
        EXPECT_EQ(ExitCode(std::string("--screen ") + bad + " --frames 1 --save-dir " + dir.string()), 2) << bad;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sf::test
