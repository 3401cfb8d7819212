// EXPORT FRAME when frames.txt cannot be written: the player says so in one
// line, leaves the folder as it was and goes on (the next export that can be
// written is). The player runs on the headless loop with real clips.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "BadFiles.h"
#include "Process.h"
#include "Player.h"
#include "Workspace.h"

namespace hardening {

using testsupport::cannotDropPermissionOverride;
using testsupport::dropPermissionOverride;
using testsupport::Workspace;
namespace {

std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* e = readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// A click on EXPORT FRAME; returns what the player printed for it.
std::string exportFrames(apptest::Player& player) {
    player.takeOutput();
    player.click("button", "EXPORT FRAME");
    player.frames();
    return player.takeOutput();
}

size_t countLines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

class ExportNotWritable : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(files::goodClip().empty());
        workspace.addVideo("a.mp4", files::goodClip());
        workspace.addVideo("b.mp4", files::goodClip());
    }
    Workspace workspace;
};

TEST_F(ExportNotWritable, FolderNamedFramesTxtIsReportedAndLeftAlone) {
    mkdir(workspace.file("frames.txt").c_str(), 0755);
    writeWhole(workspace.file("frames.txt/keep"), "mine");
    const std::vector<std::string> before = folderEntries(workspace.path());
    apptest::Player player(workspace.path());
    player.frames();  // mouse input counts from the first frame on

    const std::string said = exportFrames(player);
    EXPECT_EQ(said.rfind("Export failed: cannot write frames.txt", 0), 0u) << said;
    EXPECT_EQ(countLines(said), 1u) << said;
    EXPECT_EQ(folderEntries(workspace.path()), before) << "a temporary file was left behind";
    EXPECT_EQ(folderEntries(workspace.file("frames.txt")), std::vector<std::string>{"keep"});
    EXPECT_EQ(readWhole(workspace.file("frames.txt/keep")), "mine");

    // The player went on: once the name is free, the next export is written.
    std::remove(workspace.file("frames.txt/keep").c_str());
    rmdir(workspace.file("frames.txt").c_str());
    EXPECT_EQ(exportFrames(player), "Wrote frame number to frames.txt\n");
    EXPECT_EQ(readWhole(workspace.file("frames.txt")),
              "Video 1\t-\tVideo 2\t-\tMain \n0 -  0 - 0\n");
}

// A read-only folder stops only those without root's override, so the export
// runs in a child process that gives the override up first.
TEST_F(ExportNotWritable, ReadOnlyFolderIsReportedAndGetsNoFile) {
    enum Outcome { reported = 0, notReported = 1, fileWritten = 2 };
    const std::vector<std::string> before = folderEntries(workspace.path());
    chmod(workspace.path().c_str(), 0555);
    const pid_t child = fork();
    if (child == 0) {
        if (!dropPermissionOverride()) _exit(cannotDropPermissionOverride);
        std::string said;
        {
            apptest::Player player(workspace.path());
            player.frames();  // mouse input counts from the first frame on
            said = exportFrames(player);
        }
        std::cerr << said;
        if (said.rfind("Export failed: cannot write frames.txt", 0) != 0 || countLines(said) != 1)
            _exit(notReported);
        _exit(access(workspace.file("frames.txt").c_str(), F_OK) == 0 ? fileWritten : reported);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    chmod(workspace.path().c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status)) << "the export crashed";
    if (WEXITSTATUS(status) == cannotDropPermissionOverride)
        GTEST_SKIP() << "cannot give up root's override here";
    EXPECT_EQ(WEXITSTATUS(status), reported);
    EXPECT_EQ(folderEntries(workspace.path()), before);
}

// The superuser could write it, but a write-protected file says "do not write".
TEST_F(ExportNotWritable, WriteProtectedFileIsReportedAndKeptAsItWas) {
    writeWhole(workspace.file("frames.txt"), "mine");
    chmod(workspace.file("frames.txt").c_str(), 0444);
    const std::vector<std::string> before = folderEntries(workspace.path());
    apptest::Player player(workspace.path());
    player.frames();  // mouse input counts from the first frame on

    const std::string said = exportFrames(player);
    EXPECT_EQ(said.rfind("Export failed: cannot write frames.txt", 0), 0u) << said;
    EXPECT_EQ(countLines(said), 1u) << said;
    EXPECT_EQ(readWhole(workspace.file("frames.txt")), "mine");
    struct stat info {};
    ASSERT_EQ(stat(workspace.file("frames.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_EQ(folderEntries(workspace.path()), before);

    // Made writable again, it is written and keeps the mode the user gave it.
    chmod(workspace.file("frames.txt").c_str(), 0640);
    EXPECT_EQ(exportFrames(player), "Wrote frame number to frames.txt\n");
    EXPECT_EQ(readWhole(workspace.file("frames.txt")),
              "Video 1\t-\tVideo 2\t-\tMain \n0 -  0 - 0\n");
    ASSERT_EQ(stat(workspace.file("frames.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Someone else's frames.txt in a folder everyone may write to: renaming a new
// file over it would work, but the user may not write the file, so it is not.
// Only root can give the file away, and then runs the export without its
// override, in a child process.
TEST_F(ExportNotWritable, SomeoneElsesFileIsReportedAndKeptAsItWas) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make a file of someone else";
    enum Outcome { reported = 0, notReported = 1 };
    constexpr uid_t someoneElse = 65534;
    writeWhole(workspace.file("frames.txt"), "theirs");
    ASSERT_EQ(chown(workspace.file("frames.txt").c_str(), someoneElse, someoneElse), 0);
    chmod(workspace.file("frames.txt").c_str(), 0644);
    workspace.openToAll();
    const std::vector<std::string> before = folderEntries(workspace.path());
    const pid_t child = fork();
    if (child == 0) {
        if (!dropPermissionOverride()) _exit(cannotDropPermissionOverride);
        std::string said;
        {
            apptest::Player player(workspace.path());
            player.frames();
            said = exportFrames(player);
        }
        std::cerr << said;
        const bool ok =
            said.rfind("Export failed: cannot write frames.txt", 0) == 0 && countLines(said) == 1;
        _exit(ok ? reported : notReported);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the export crashed";
    if (WEXITSTATUS(status) == cannotDropPermissionOverride)
        GTEST_SKIP() << "cannot give up root's override here";
    EXPECT_EQ(WEXITSTATUS(status), reported);
    EXPECT_EQ(readWhole(workspace.file("frames.txt")), "theirs");
    struct stat info {};
    ASSERT_EQ(stat(workspace.file("frames.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, someoneElse);
    EXPECT_EQ(folderEntries(workspace.path()), before);
}

}  // namespace
}  // namespace hardening
