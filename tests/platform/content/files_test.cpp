// The game's one file reader: files on disk and files held in a mounted memory folder read the
// same way, through SDL_RWops; what each kind of path is; the size limit; the JSON reader and the
// content library on top of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/content/content.hpp"
#include "platform/content/files.hpp"
#include "platform/content/json_read.hpp"

namespace sf::test {
namespace {

namespace fs = std::filesystem;

// Pairs a real folder on disk with a path that only a mount can answer for. Tests mount a copy of
// the first at the second and expect both to behave alike.
class FilesTest : public ::testing::Test {
protected:
    fs::path disk = fs::temp_directory_path() / ("springfoot-files-" + std::to_string(::getpid()));
    // Must not exist on disk; otherwise a read that missed the mount could still succeed.
    const fs::path memoryRoot = "/no/such/folder/in-memory";

    void SetUp() override {
        fs::remove_all(disk);
        fs::create_directories(disk / "scenes");
        std::ofstream(disk / "scenes" / "a.json", std::ios::binary) << R"({"objects": []})";
        // The length is given because the text starts with a zero byte, where a plain C string
        // would end. The 15 bytes are three control bytes, eleven characters and the literal's own
        // closing zero.
        std::ofstream(disk / "bytes.bin", std::ios::binary) << std::string("\0\1\2zero inside", 15);
    }
    void TearDown() override {
        // Mounts are shared by the whole process, so one left behind would reach the next test.
        // This also runs after tests that mounted nothing or have already unmounted.
        files::Unmount(memoryRoot);
        fs::remove_all(disk);
    }
    // Takes the files on disk as they are now, under names relative to the folder, such as
    // 'scenes/a.json'. A failure is only noted, since gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    std::shared_ptr<files::MemoryFolder> Copy() {
        auto folder = std::make_shared<files::MemoryFolder>();
        std::string error;
        EXPECT_TRUE(folder->AddFolderFromDisk(disk, &error)) << error;
        return folder;
    }
};

TEST_F(FilesTest, AMountedFolderReadsByteForByteAsTheFolderOnDisk) {
    auto folder = Copy();
    // Two files; the 'scenes' folder itself is not counted.
    EXPECT_EQ(folder->Count(), 2u);
    files::Mount(memoryRoot, folder);
    for (const char* rel : {"scenes/a.json", "bytes.bin"}) {
        std::string fromDisk, fromMemory, error;
        ASSERT_TRUE(files::Read(disk / rel, fromDisk, &error)) << error;
        ASSERT_TRUE(files::Read(memoryRoot / rel, fromMemory, &error)) << error;
        EXPECT_EQ(fromMemory, fromDisk) << rel;
    }
    EXPECT_EQ(std::string("\0\1\2zero inside", 15), *folder->Find("bytes.bin"));
    // One for each of the two reads through the mount. Reads from disk and the Find above do not
    // count.
    EXPECT_EQ(folder->Reads(), 2u);
    // The same path written another way reaches the same file.
    std::string text, error;
    EXPECT_TRUE(files::Read(memoryRoot / "scenes/../scenes/./a.json", text, &error)) << error;
}

// The memory flag picks the root that rel is joined to. An empty rel means the root itself, which
// then ends in a slash and must still be recognised.
struct KindCase {
    const char* what;
    bool memory;
    const char* rel;
    files::Kind kind;
};

TEST_F(FilesTest, EachPathIsAFileAFolderOrMissingOnDiskAndInMemory) {
    files::Mount(memoryRoot, Copy());
    const KindCase cases[] = {
        {"disk file", false, "scenes/a.json", files::Kind::File},
        {"disk folder", false, "scenes", files::Kind::Folder},
        {"disk root", false, "", files::Kind::Folder},
        {"disk missing", false, "scenes/b.json", files::Kind::Missing},
        {"memory file", true, "scenes/a.json", files::Kind::File},
        {"memory folder", true, "scenes", files::Kind::Folder},
        {"memory root", true, "", files::Kind::Folder},
        {"memory missing", true, "scenes/b.json", files::Kind::Missing},
        {"memory, a name that only starts like a folder", true, "scene", files::Kind::Missing},
    };
    for (const KindCase& c : cases) {
        const fs::path p = (c.memory ? memoryRoot : disk) / c.rel;
        EXPECT_EQ(files::Stat(p).kind, c.kind) << c.what;
    }
    EXPECT_EQ(files::Stat(memoryRoot / "bytes.bin").size, 15u);
    // A device exists but is neither file nor folder, so it has a kind of its own.
    EXPECT_EQ(files::Stat("/dev/null").kind, files::Kind::Other);
    // A sibling of the mount with a longer name is not inside it.
    EXPECT_EQ(files::Stat(memoryRoot.string() + "-other/scenes/a.json").kind, files::Kind::Missing);
}

TEST_F(FilesTest, AMissingOrTooLargeFileIsRefusedAndUnmountingRestoresTheDisk) {
    files::Mount(memoryRoot, Copy());
    std::string out, error;
    EXPECT_FALSE(files::Read(memoryRoot / "none.json", out, &error));
    EXPECT_EQ(error, "cannot open the file: it does not exist");
    EXPECT_FALSE(files::Read(disk / "none.json", out, &error));
    EXPECT_EQ(error, "cannot open the file");
    for (const fs::path& p : {memoryRoot / "bytes.bin", disk / "bytes.bin"}) {
        // The limit is inclusive: 15 bytes are refused at 14 and accepted at 15, with the same
        // message from memory and from disk.
        EXPECT_FALSE(files::Read(p, out, &error, 14)) << p;
        EXPECT_EQ(error, "the file is larger than 14 bytes (15)") << p;
        EXPECT_TRUE(files::Read(p, out, &error, 15)) << p;
    }
    files::Unmount(memoryRoot);
    EXPECT_EQ(files::Stat(memoryRoot / "bytes.bin").kind, files::Kind::Missing);
}

TEST_F(FilesTest, JsonAndContentReadFromAMountedFolder) {
    auto folder = std::make_shared<files::MemoryFolder>();
    folder->Add("project.json", R"({"tags": ["Player"]})");
    folder->Add("build.json", R"({"scenes": ["scenes/a.json"]})");
    folder->Add("scenes/a.json", R"({"objects": []})");
    folder->Add("broken.json", R"({"objects": [)");
    files::Mount(memoryRoot, folder);

    json_read::Json j;
    std::string error;
    EXPECT_TRUE(json_read::ReadFile(memoryRoot / "scenes/a.json", "scenes/a.json", j, &error)) << error;
    EXPECT_TRUE(j.contains("objects"));
    EXPECT_FALSE(json_read::ReadFile(memoryRoot / "broken.json", "broken.json", j, &error));
    EXPECT_NE(error.find("broken.json: malformed JSON"), std::string::npos) << error;
    // The second argument is the name used in messages, which is why the error says 'scenes' and
    // not the full path.
    EXPECT_FALSE(json_read::ReadFile(memoryRoot / "scenes", "scenes", j, &error));
    EXPECT_EQ(error, "scenes: cannot open the file: it is a folder");

    ContentLibrary content;
    ASSERT_TRUE(content.Open(memoryRoot, &error)) << error;
    EXPECT_EQ(content.SceneCount(), 1);
    EXPECT_EQ(content.project().tags.size(), 1u);
    // Adding a name again replaces its text. The mount shares this folder object, so the next Open
    // sees the change without mounting again.
    folder->Add("build.json", R"({"scenes": ["scenes/gone.json"]})");
    EXPECT_FALSE(content.Open(memoryRoot, &error));
    EXPECT_EQ(error, "build.json: scene 0 'scenes/gone.json' does not exist");
}

// Points XDG_DATA_HOME at an empty place for the length of one call, so the test leaves the user's
// real data folder alone.
TEST(PrefFolder, IsTheUsersDataFolderForTheGameAndExists) {
    const fs::path home = fs::temp_directory_path() / ("springfoot-pref-" + std::to_string(::getpid()));
    fs::remove_all(home);
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied, because changing the variable may invalidate the text getenv returned. After that,
    // old is only asked whether the variable was set at all.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    std::string error;
    const fs::path folder = files::PrefFolder("springfoot", &error);
    // Put back before the checks, so later tests see the old environment even if one of them
    // fails. A variable that was unset is removed again, not left empty.
    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(folder, home / "springfoot") << error;
    EXPECT_TRUE(fs::is_directory(folder));
    fs::remove_all(home);
}

}  // namespace
}  // namespace sf::test
