// Saved progress on storage that refuses it: a folder that is read-only, a disk that fills up
// while the game runs, a disk that is full from the start. Each is reported (an error in the log,
// and the store says its changes are not kept and why), the game keeps its values for the run,
// and nothing is lost that had been saved before.
//
// A full or read-only disk is made for real where the test may mount a small tmpfs (as root);
// elsewhere those cases are skipped, and /dev/full stands in for a disk that is full from the
// start.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "platform/storage/key_value_store.hpp"
#include "storage_test_support.hpp"

namespace sf {
namespace {

namespace fs = std::filesystem;
using test::LogWatch;
using test::ScratchFolder;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A tmpfs of `bytes` mounted on a folder for the life of the object.
class SmallDisk {
public:
    SmallDisk(const fs::path& at, std::size_t bytes) : at_(at) {
        fs::create_directories(at);
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    bool MakeReadOnly() {
        return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Writes a filler file until the disk has no room left.
    void Fill() {
        std::ofstream filler(at_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
    }
    void Empty() { fs::remove(at_ / "filler"); }

private:
    fs::path at_;
    bool mounted_ = false;
    std::string why_;
};

class SaveFailure : public ::testing::Test {
protected:
    LogWatch log_;
    ScratchFolder folder_;
};

TEST_F(SaveFailure, AReadOnlyFolderKeepsTheSavedValuesForTheRunAndSaysChangesAreNotKept) {
    SmallDisk disk(folder_ / "disk", 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.why() << ")";
    const fs::path file = folder_ / "disk" / "progress.db";
    SqliteKeyValueStore::Open(file)->Set("Level", 4);
    ASSERT_TRUE(disk.MakeReadOnly()) << std::strerror(errno);
    log_.Clear();

    auto store = SqliteKeyValueStore::Open(file);
    EXPECT_EQ(store->Get("Level"), 4) << "the saved values are still read";
    EXPECT_FALSE(store->Persistent());
    ASSERT_EQ(log_.Lines(LogLevel::Error).size(), 1u) << log_.All();
    EXPECT_TRUE(Contains(log_.Lines(LogLevel::Error)[0], file.string())) << log_.All();
    EXPECT_EQ(store->UnsavedChanges(), 0u) << "nothing changed yet";

    store->Set("Level", 5);
    EXPECT_EQ(store->Get("Level"), 5);
    EXPECT_EQ(store->UnsavedChanges(), 1u);
    EXPECT_TRUE(Contains(store->SaveProblem(), file.string())) << store->SaveProblem();
    EXPECT_TRUE(Contains(store->SaveProblem(), "read-only") || Contains(store->SaveProblem(), "readonly"))
        << store->SaveProblem();
}

TEST_F(SaveFailure, ADiskThatFillsUpIsReportedOnceAndTheChangesAreWrittenWhenThereIsRoomAgain) {
    SmallDisk disk(folder_ / "disk", 128 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.why() << ")";
    const fs::path file = folder_ / "disk" / "progress.db";
    auto store = SqliteKeyValueStore::Open(file);
    store->Set("Level", 2);
    ASSERT_TRUE(store->Persistent());
    ASSERT_EQ(store->UnsavedChanges(), 0u);

    disk.Fill();
    // A new key needs a new page; the disk has none to give.
    store->Set("Level", 3);
    for (int i = 0; i < 200; ++i) store->Set("Key" + std::to_string(i) + std::string(100, 'k'), i);
    EXPECT_GT(store->UnsavedChanges(), 0u);
    EXPECT_TRUE(Contains(store->SaveProblem(), "full")) << store->SaveProblem();
    EXPECT_EQ(log_.Lines(LogLevel::Error).size(), 1u) << "reported once: " << log_.All();
    EXPECT_EQ(store->Get("Level"), 3);
    EXPECT_EQ(SqliteKeyValueStore::Open(file)->Get("Level"), 2) << "what was saved stays saved";

    disk.Empty();
    store->Set("Level", 6);
    EXPECT_EQ(store->UnsavedChanges(), 0u);
    EXPECT_TRUE(store->SaveProblem().empty()) << store->SaveProblem();
    store.reset();
    auto reopened = SqliteKeyValueStore::Open(file);
    EXPECT_EQ(reopened->Get("Level"), 6);
    EXPECT_EQ(reopened->Get("Key199" + std::string(100, 'k')), 199);
}

// Going to the background asks the store to flush: changes that did not fit are written once
// there is room, without waiting for another change.
TEST_F(SaveFailure, AFlushWritesWhatDidNotFitOnceThereIsRoom) {
    SmallDisk disk(folder_ / "disk", 128 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.why() << ")";
    const fs::path file = folder_ / "disk" / "progress.db";
    auto store = SqliteKeyValueStore::Open(file);
    store->Set("Level", 2);
    EXPECT_TRUE(store->Flush()) << "nothing to write";

    disk.Fill();
    store->Set("Level", 3);
    for (int i = 0; i < 200; ++i) store->Set("Key" + std::to_string(i) + std::string(100, 'k'), i);
    ASSERT_GT(store->UnsavedChanges(), 0u);
    EXPECT_FALSE(store->Flush()) << "still no room";
    EXPECT_GT(store->UnsavedChanges(), 0u);

    disk.Empty();
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(store->UnsavedChanges(), 0u);
    EXPECT_EQ(SqliteKeyValueStore::Open(file)->Get("Level"), 3);
}

TEST_F(SaveFailure, ADiskFullFromTheStartLeavesTheStoreInMemoryAndSaysSo) {
    const fs::path file = folder_ / "progress.db";
    std::error_code ec;
    fs::create_symlink("/dev/full", file, ec);
    if (ec || !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";

    auto store = SqliteKeyValueStore::Open(file);
    EXPECT_FALSE(store->Persistent());
    ASSERT_EQ(log_.Lines(LogLevel::Error).size(), 1u) << log_.All();
    EXPECT_TRUE(Contains(log_.Lines(LogLevel::Error)[0], "full")) << log_.All();
    store->Set("Level", 7);
    EXPECT_EQ(store->Get("Level"), 7);
    EXPECT_EQ(store->UnsavedChanges(), 1u);
    EXPECT_TRUE(Contains(store->SaveProblem(), "full")) << store->SaveProblem();
}

TEST_F(SaveFailure, AWorkingStoreSaysItsChangesAreKept) {
    auto store = SqliteKeyValueStore::Open(folder_ / "progress.db");
    store->Set("Level", 1);
    store->Remove("Level");
    EXPECT_TRUE(store->Persistent());
    EXPECT_EQ(store->UnsavedChanges(), 0u);
    EXPECT_EQ(store->SaveProblem(), "");
}

}  // namespace
}  // namespace sf
