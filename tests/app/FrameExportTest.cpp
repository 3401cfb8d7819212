// The frame-number export file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "Clips.h"
#include "app/files/FrameExport.h"
#include "kit/DataPath.h"

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which matches none of the texts expected below.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The numbers take a stream's six significant digits: 1234567 is rounded to 1.23457e+06 and
// 1000000 shortens to 1e+06, while 999999 still fits and stays plain. The two spaces before the
// second number belong to the format.
TEST(FrameExport, NumbersInTheStreamsDefaultFormat) {
    const struct {
        float v1, v2, main;
        const char* line;
    } cases[] = {
        {0, 0, 0, "0 -  0 - 0\n"},
        {120, 118, 120, "120 -  118 - 120\n"},
        {250.7f, 12.25f, 3.5f, "250.7 -  12.25 - 3.5\n"},
        {1234567, 999999, 1000000, "1.23457e+06 -  999999 - 1e+06\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(framepair::frameNumbersText(c.v1, c.v2, c.main),
                  std::string("Video 1\t-\tVideo 2\t-\tMain \n") + c.line);
}

// The old text has 61 bytes and the new one 37, so writing over it without cutting it off would
// leave a tail that the comparison shows.
TEST(FrameExport, ReplacesTheFileWholeAndLeavesNothingElseBehind) {
    testsupport::TempDir dir;
    const std::string path = dir.file("frames.txt");
    // The unnamed stream is closed at the end of this statement, so the old text is on disk before
    // the export starts.
    std::ofstream(path) << "an older and much longer export that must disappear entirely\n";
    std::string error;
    ASSERT_TRUE(framepair::writeFrameNumbers(path, 1, 2, 3, error)) << error;
    EXPECT_EQ(readFile(path), "Video 1\t-\tVideo 2\t-\tMain \n1 -  2 - 3\n");
    EXPECT_EQ(kit::listDirectory(dir.path()), std::vector<std::string>{"frames.txt"})
        << "no temporary file is left beside it";
}

TEST(FrameExport, APlaceThatCannotBeWrittenIsAFailureWithAReason) {
    testsupport::TempDir dir;
    // A folder under the export's name stops every user, root included, which permission bits
    // would not.
    ASSERT_EQ(mkdir(dir.file("frames.txt").c_str(), 0700), 0);
    std::string error;
    EXPECT_FALSE(framepair::writeFrameNumbers(dir.file("frames.txt"), 1, 2, 3, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(framepair::writeFrameNumbers(dir.file("missing/frames.txt"), 1, 2, 3, error));
    EXPECT_FALSE(error.empty());
}

// What an export of the numbers 1, 2 and 3 must contain; the tests below pass just these, so text
// and arguments have to change together.
const std::string newExport = "Video 1\t-\tVideo 2\t-\tMain \n1 -  2 - 3\n";
const std::string oldExport = "an earlier export\n";

// Uses lstat, since stat would follow a link and S_ISLNK could then never be true. If the call
// fails, the zeroed struct is returned and the test goes on with a recorded failure.
struct stat statusOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

TEST(FrameExport, ALinkIsFollowedAndStaysALink) {
    const struct {
        const char* title;
        const char* linkTarget;  // relative to the folder of frames.txt
        bool targetExists;
    } cases[] = {
        {"to a file", "kept/target.txt", true},
        {"to a file not made yet", "kept/new.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        testsupport::TempDir dir;
        ASSERT_EQ(mkdir(dir.file("kept").c_str(), 0755), 0);
        if (c.targetExists) std::ofstream(dir.file(c.linkTarget)) << oldExport;
        // The link stores a relative path, which is resolved from the folder holding the link and
        // not from the working directory. In the second case it dangles until the export creates
        // its target.
        ASSERT_EQ(symlink(c.linkTarget, dir.file("frames.txt").c_str()), 0);

        std::string error;
        ASSERT_TRUE(framepair::writeFrameNumbers(dir.file("frames.txt"), 1, 2, 3, error)) << error;
        EXPECT_TRUE(S_ISLNK(statusOf(dir.file("frames.txt")).st_mode));
        EXPECT_EQ(readFile(dir.file(c.linkTarget)), newExport);
        EXPECT_EQ(kit::listDirectory(dir.file("kept")).size(), 1u) << "no temporary file is left";
    }
}

TEST(FrameExport, TheFileKeepsItsModeOwnerGroupAndOtherNames) {
    const bool superuser = geteuid() == 0;
    const struct {
        const char* title;
        mode_t mode;
        uid_t owner;  // (uid_t)-1: the user's own
        gid_t group;  // (gid_t)-1: the user's own
        bool secondName;
    } cases[] = {
        {"private", 0600, uid_t(-1), gid_t(-1), false},
        {"group-writable", 0664, uid_t(-1), gid_t(-1), false},
        {"with a second name", 0644, uid_t(-1), gid_t(-1), true},
        {"of another group", 0640, uid_t(-1), 65534, false},
        {"of another user", 0644, 65534, 65534, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        if ((c.owner != uid_t(-1) || c.group != gid_t(-1)) && !superuser)
            continue;  // only root gives files away
        testsupport::TempDir dir;
        const std::string path = dir.file("frames.txt");
        std::ofstream(path) << oldExport;
        // chmod sets the exact mode whatever the umask took away when the file was created. An id
        // of -1 tells chown to leave that id alone, so the first three cases change no owner.
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
        if (c.secondName) {
            ASSERT_EQ(link(path.c_str(), dir.file("other name.txt").c_str()), 0);
        }
        // Read after chmod, chown and link, so the comparison is with what the file system really
        // stored.
        const struct stat before = statusOf(path);

        std::string error;
        ASSERT_TRUE(framepair::writeFrameNumbers(path, 1, 2, 3, error)) << error;
        const struct stat after = statusOf(path);
        EXPECT_EQ(readFile(path), newExport);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        if (c.secondName) {
            // Renaming a new file over the path would give it another inode and leave the second
            // name with the old text, so a file with several names has to be written in place.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(readFile(dir.file("other name.txt")), newExport);
        }
    }
}

// The superuser may write any file, but a file the user made write-protected
// says "do not write": it is not written by anyone.
TEST(FrameExport, AWriteProtectedFileIsNotWrittenAndTheFailureSaysWhy) {
    for (const bool throughALink : {false, true}) {
        SCOPED_TRACE(throughALink ? "through a link" : "the file itself");
        testsupport::TempDir dir;
        const std::string file = dir.file(throughALink ? "target.txt" : "frames.txt");
        std::ofstream(file) << oldExport;
        // For root, opening a 0444 file to write succeeds, so the EACCES expected below cannot be
        // left to the system call alone.
        ASSERT_EQ(chmod(file.c_str(), 0444), 0);
        if (throughALink) {
            ASSERT_EQ(symlink("target.txt", dir.file("frames.txt").c_str()), 0);
        }
        const std::vector<std::string> before = kit::listDirectory(dir.path());

        std::string error;
        EXPECT_FALSE(framepair::writeFrameNumbers(dir.file("frames.txt"), 1, 2, 3, error));
        EXPECT_EQ(error, std::strerror(EACCES));
        EXPECT_EQ(readFile(file), oldExport);
        // The mask drops the file type bits, so only the permission and special bits are compared.
        EXPECT_EQ(statusOf(file).st_mode & 07777, 0444u);
        EXPECT_EQ(kit::listDirectory(dir.path()), before);
        if (throughALink) {
            EXPECT_TRUE(S_ISLNK(statusOf(dir.file("frames.txt")).st_mode));
        }
    }
}

}  // namespace
