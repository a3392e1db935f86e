/*
 * Checks file lookup through search folders, size-limited reading, the writable folder and the
 * atomic file write, all on real files in a temporary folder. Search folders, the writable path
 * and the write hook are process-wide, so the fixture resets them around each test. The write
 * tests use the hook, which is called before each step of a write: returning true makes that step
 * fail, and throwing stands for the process dying there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

using namespace Vesk::platform;

namespace {

// The temporary stream closes at the end of its statement, so the bytes can be read back as soon
// as this returns.
void Put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A failed read is reported but does not stop the test; the caller's comparison then runs on
// whatever is left in the string.
std::string Get(const fs::path& p) {
    std::string out;
    EXPECT_TRUE(ReadFile(p.string(), out)) << p;
    return out;
}

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    // The old value is copied, but the name is kept as a pointer and must outlive the guard, as a
    // string literal does.
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A type of its own, so that EXPECT_THROW is met by the simulated kill and by no other exception.
struct KilledAt {};

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { ClearSearchPaths(); }
    // Runs after a failed ASSERT too, so a hook that refers to a test's local variables is not
    // left for the next test.
    void TearDown() override {
        ClearSearchPaths();
        SetWritablePath("");
        SetWriteHook({});
    }
    Vesk::testing::TempDir dir_;
};

TEST_F(FileUtilsTest, SearchFoldersAreTriedInOrder) {
    Put(dir_.Path() / "a/shared.txt", "from a");
    Put(dir_.Path() / "b/shared.txt", "from b");
    Put(dir_.Path() / "b/only-b.txt", "b only");
    AddSearchPath((dir_.Path() / "a").string());
    AddSearchPath((dir_.Path() / "b").string());
    AddSearchPath((dir_.Path() / "a").string());  // a second add changes nothing
    EXPECT_EQ(GetSearchPaths().size(), 2u);

    // Both folders hold shared.txt and the first one added wins; the reversed order further down
    // makes the same name resolve to the other file.
    EXPECT_EQ(FullPathForFilename("shared.txt"), (dir_.Path() / "a/shared.txt").string());
    EXPECT_EQ(FullPathForFilename("only-b.txt"), (dir_.Path() / "b/only-b.txt").string());
    EXPECT_EQ(FullPathForFilename("missing.txt"), "");
    EXPECT_EQ(FullPathForFilename(""), "");
    EXPECT_TRUE(FileExists("only-b.txt"));
    EXPECT_FALSE(FileExists("missing.txt"));
    EXPECT_FALSE(FileExists((dir_.Path() / "a").string())) << "a folder is not a file";

    SetSearchPaths({(dir_.Path() / "b").string(), (dir_.Path() / "a").string()});
    EXPECT_EQ(Get(FullPathForFilename("shared.txt")), "from b");
}

TEST_F(FileUtilsTest, AbsolutePathsAreUsedAsTheyAre) {
    Put(dir_.Path() / "abs.txt", "x");
    AddSearchPath((dir_.Path() / "elsewhere").string());
    std::string abs = (dir_.Path() / "abs.txt").string();
    EXPECT_EQ(FullPathForFilename(abs), abs);
    EXPECT_EQ(FullPathForFilename((dir_.Path() / "nope.txt").string()), "");

    // A relative path found in no search folder is still tried from the current directory.
    fs::path old = fs::current_path();
    fs::current_path(dir_.Path());
    // The path comes back relative, as given, so it is good only while the working folder stays
    // the same.
    EXPECT_EQ(FullPathForFilename("abs.txt"), "abs.txt");
    EXPECT_TRUE(FileExists("abs.txt"));
    fs::current_path(old);
}

TEST_F(FileUtilsTest, RelativeSearchFoldersHangBelowTheDataRoots) {
    EnvGuard guard("FENNOK_DATA_ROOT");
    // Must be set before AddDefaultSearchRoots, which reads it to place this folder first.
    setenv("FENNOK_DATA_ROOT", dir_.Path().c_str(), 1);
    // The data root comes before the source folder, which also holds this file.
    Put(dir_.Path() / "data/game/templates/data.xml", "mine");
    Put(dir_.Path() / "data/game/textures/720/_", "");
    Put(dir_.Path() / "data/game/textures/720/hero.png", "png");
    AddDefaultSearchRoots();
    ASSERT_FALSE(GetSearchPaths().empty());
    EXPECT_EQ(GetSearchPaths().front(), fs::weakly_canonical(dir_.Path()).string());
    EXPECT_EQ(Get(FullPathForFilename("data/game/templates/data.xml")), "mine");

    // The bare name is not found below the data root itself. Once the relative folder is added it
    // is joined to the root, and the same name resolves.
    EXPECT_EQ(FullPathForFilename("hero.png"), "");
    AddSearchPath("data/game/textures/720");
    EXPECT_EQ(Get(FullPathForFilename("hero.png")), "png");
}

TEST_F(FileUtilsTest, DefaultRootsFindTheShippedData) {
    AddDefaultSearchRoots();
    EXPECT_TRUE(FileExists("data/game/templates/data.xml"));
    EXPECT_TRUE(FileExists("data/game/translations/ja.xml"));
}

TEST_F(FileUtilsTest, ReadFileRefusesFilesOverTheLimit) {
    // The explicit length keeps all ten bytes: seven digits, the NUL and two more digits. Without
    // it the string would end at the NUL.
    Put(dir_.Path() / "ten.bin", std::string("0123456\0"
                                             "89",
                                             10));
    std::string out = "stale";
    EXPECT_TRUE(ReadFile((dir_.Path() / "ten.bin").string(), out, 10));
    EXPECT_EQ(out, std::string("0123456\0"
                               "89",
                               10))
        << "bytes after a NUL survive";
    // The limit is inclusive: ten bytes pass a limit of 10 and are refused at 9. A refusal empties
    // the output, so old content cannot be taken for the file's.
    EXPECT_FALSE(ReadFile((dir_.Path() / "ten.bin").string(), out, 9));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(ReadFile((dir_.Path() / "none.bin").string(), out));
    // Larger than one read buffer.
    std::string big(200000, 'q');
    Put(dir_.Path() / "big.bin", big);
    EXPECT_TRUE(ReadFile((dir_.Path() / "big.bin").string(), out));
    EXPECT_EQ(out, big);
}

TEST_F(FileUtilsTest, WritablePathFollowsXdgDataHomeAndTheOverride) {
    EnvGuard guard("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", dir_.Path().c_str(), 1);
    std::string path = GetWritablePath();
    ASSERT_FALSE(path.empty());
    // rfind with position 0 matches only at the start, so this is a test for a prefix.
    EXPECT_EQ(path.rfind(dir_.Path().string(), 0), 0u) << path;
    EXPECT_EQ(path.back(), '/');
    EXPECT_NE(path.find("Fennok/"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(path));

    SetWritablePath((dir_.Path() / "saves").string());
    // The override gets a trailing slash added, so callers can append a file name directly. An
    // empty override goes back to the default path.
    EXPECT_EQ(GetWritablePath(), (dir_.Path() / "saves").string() + "/");
    SetWritablePath("");
    EXPECT_EQ(GetWritablePath(), path);
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheWholeFile) {
    fs::path target = dir_.Path() / "save.xml";
    ASSERT_TRUE(WriteFileAtomic(target.string(), "first version, rather long"));
    EXPECT_EQ(Get(target), "first version, rather long");
    // Shorter than the first version, so any remains of the old content would show at the end.
    ASSERT_TRUE(WriteFileAtomic(target.string(), "second"));
    EXPECT_EQ(Get(target), "second");
    ASSERT_TRUE(WriteFileAtomic(target.string(), ""));
    EXPECT_EQ(Get(target), "");
    EXPECT_FALSE(fs::exists(target.string() + ".tmp"));

    Vesk::testing::LogCapture log;
    // Missing parent folders are not created; the write returns false and logs a line.
    EXPECT_FALSE(WriteFileAtomic((dir_.Path() / "no/such/folder/f").string(), "x"));
    EXPECT_FALSE(log.Lines().empty());
}

// Every step of the write fails once, as an I/O error: the write reports false, the target keeps
// its old content, unless the new one was already renamed in place, and no temporary file stays.
TEST_F(FileUtilsTest, AFailingStepLeavesOldOrNewContent) {
    fs::path target = dir_.Path() / "save.xml";
    for (int i = 0; i < kWriteStepCount; ++i) {
        auto failing = static_cast<WriteStep>(i);
        SCOPED_TRACE(WriteStepName(failing));
        // Runs with no hook set, giving each round the same starting content whatever the previous
        // round left behind.
        ASSERT_TRUE(WriteFileAtomic(target.string(), "old content"));
        SetWriteHook([failing](WriteStep step, const std::string&) { return step == failing; });
        Vesk::testing::LogCapture log;
        EXPECT_FALSE(WriteFileAtomic(target.string(), "new content"));
        SetWriteHook({});
        // SyncFolder comes after the rename, so the write reports failure although the new content
        // is already in place. At the earlier steps the target has not been touched.
        EXPECT_EQ(Get(target), failing == WriteStep::SyncFolder ? "new content" : "old content");
        EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
    }
}

// The process dies before each step: the target holds old or new content, whole, and a later
// write works despite the temporary file left behind.
TEST_F(FileUtilsTest, AKillAtAnyStepLeavesOldOrNewContent) {
    fs::path target = dir_.Path() / "save.xml";
    for (int i = 0; i < kWriteStepCount; ++i) {
        auto killed = static_cast<WriteStep>(i);
        SCOPED_TRACE(WriteStepName(killed));
        ASSERT_TRUE(WriteFileAtomic(target.string(), "old content"));
        SetWriteHook([killed](WriteStep step, const std::string&) -> bool {
            if (step == killed) throw KilledAt{};
            return false;
        });
        // The new text is longer than the old, so a partly written target would match neither of
        // the two.
        EXPECT_THROW(WriteFileAtomic(target.string(), "new content, which is longer"), KilledAt);
        SetWriteHook({});
        std::string now = Get(target);
        EXPECT_EQ(now, killed == WriteStep::SyncFolder ? "new content, which is longer" : "old content");
        // The exception may have left a temporary file, and this write has to succeed over it.
        ASSERT_TRUE(WriteFileAtomic(target.string(), "after"));
        EXPECT_EQ(Get(target), "after");
    }
}

TEST_F(FileUtilsTest, HookSeesEveryStepInOrder) {
    std::vector<WriteStep> seen;
    SetWriteHook([&](WriteStep step, const std::string& target) {
        // The hook is given the final path, not the name of the temporary file.
        EXPECT_EQ(target, (dir_.Path() / "f").string());
        seen.push_back(step);
        return false;
    });
    EXPECT_TRUE(WriteFileAtomic((dir_.Path() / "f").string(), "abc"));
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kWriteStepCount));
    // The enum values run from 0 in the order of the steps, which the two loops above rely on when
    // they turn a number into a step.
    for (int i = 0; i < kWriteStepCount; ++i)
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], static_cast<WriteStep>(i));
}

}  // namespace
