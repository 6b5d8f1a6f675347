// The springfoot executable as a user or a script runs it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Result {
    int exitCode;
    std::string output;  // standard output and error
};

Result RunApp(const std::string& args) {
    std::string cmd = std::string(SF_APP_PATH) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class AppTest : public ::testing::Test {
protected:
    fs::path save;
    void SetUp() override {
        save = fs::temp_directory_path() /
               ("springfoot-app-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(save);
    }
    void TearDown() override { fs::remove_all(save); }
    std::string Common() { return "--headless --content " SF_CONTENT_DIR " --save-dir " + save.string(); }
};

TEST_F(AppTest, HeadlessRunOverTheShippedContentPrintsItsSummary) {
    Result r = RunApp(Common() + " --frames 120 --summary -");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("\"frames\": 120"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"savedLevel\": 1"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(save / "springfoot.log"));
}

TEST_F(AppTest, BadFlagsAndFoldersAreRefusedWithAClearError) {
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"--headless --bogus", "--bogus"},
        {"--headless --content /nonexistent/content", "/nonexistent/content"},
        {"--headless --frames -3", "--frames"},
        {"--headless --screenshot nonsense", "FRAME:PATH"},
    };
    for (auto& c : cases) {
        Result r = RunApp(c.args);
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << " printed: " << r.output;
    }
}

TEST_F(AppTest, AContentFolderWithoutAProjectIsRefused) {
    fs::create_directories(save / "empty");
    Result r = RunApp("--headless --content " + (save / "empty").string() + " --save-dir " + save.string());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("project.json"), std::string::npos) << r.output;
}

TEST_F(AppTest, TheSavedLevelFlagAndItsValueSurviveARestart) {
    Result first = RunApp(Common() + " --frames 5 --level 4 --summary -");
    EXPECT_EQ(first.exitCode, 0) << first.output;
    Result second = RunApp(Common() + " --frames 5 --summary -");
    EXPECT_NE(second.output.find("\"savedLevel\": 4"), std::string::npos) << second.output;
}

TEST_F(AppTest, ACorruptSaveFileIsSetAsideAndTheGameStartsWithDefaults) {
    fs::create_directories(save);
    std::ofstream(save / "progress.db") << "this is not a database, it is a note about level 9";
    Result r = RunApp(Common() + " --frames 5 --summary -");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("\"savedLevel\": 1"), std::string::npos) << r.output;
    bool setAside = false;
    for (auto& e : fs::directory_iterator(save))
        if (e.path().filename().string().rfind("progress.db.bad-", 0) == 0) setAside = true;
    EXPECT_TRUE(setAside);
}

TEST_F(AppTest, ABadInputScriptIsRefusedNamingTheEvent) {
    fs::create_directories(save);
    std::ofstream(save / "input.json") << R"({"events": [{"frame": 1, "key": "Q7", "down": true}]})";
    Result r = RunApp(Common() + " --input " + (save / "input.json").string());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("event 0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Q7"), std::string::npos) << r.output;
}

}  // namespace
