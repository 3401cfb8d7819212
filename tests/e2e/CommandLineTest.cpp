// What the player says and how it ends when there is nothing to show: too few
// videos, --help, arguments it does not understand, a snapshot it cannot write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

#include "PlayerWindow.h"
#include "SanitizedRun.h"

namespace e2e {
namespace {

constexpr double runSeconds = 20;

std::vector<std::string> outputLines(const RunResult& run) {
    std::vector<std::string> lines = splitLines(run.out);
    for (const std::string& line : splitLines(run.err)) lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    return text;
}

/// Two short clips in data/video/, so that only the arguments can be at fault.
void addTwoClips(Workspace& workspace) {
    ASSERT_TRUE(workspace.addSolidClip("1.mp4", cv::Scalar(0, 0, 255), 5));
    ASSERT_TRUE(workspace.addSolidClip("2.mp4", cv::Scalar(255, 0, 0), 5));
}

// The message comes before any window: without a display in its environment the
// player says the same and ends the same, instead of failing to open a window.
TEST(CommandLine, TooFewVideosGiveOneLineAndStatusOneWithoutAWindow) {
    DisplayHold hold;
    ASSERT_TRUE(hold.held());
    for (int clips : {0, 1}) {
        SCOPED_TRACE(std::to_string(clips) + " video(s) in data/video/");
        Workspace workspace;
        for (int i = 1; i <= clips; ++i)
            ASSERT_TRUE(
                workspace.addSolidClip(std::to_string(i) + ".mp4", cv::Scalar(0, 255, 0), 5));

        const RunResult withDisplay = runPlayer(workspace, {}, runSeconds);
        EXPECT_EQ(withDisplay.status, 1);
        const std::vector<std::string> lines = outputLines(withDisplay);
        ASSERT_EQ(lines.size(), 1u) << withDisplay.out << withDisplay.err;
        EXPECT_FALSE(lines[0].empty());

        const RunResult withoutDisplay = runPlayer(workspace, {}, runSeconds, false);
        EXPECT_EQ(withoutDisplay.status, 1);
        EXPECT_EQ(outputLines(withoutDisplay), lines);
    }
}

TEST(CommandLine, HelpListsEveryKeyAndEndsWithStatusZero) {
    Workspace workspace;  // no videos: --help needs none, nor a display
    const RunResult run = runPlayer(workspace, {"--help"}, runSeconds, false);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* key : {"space", "d", "a", "w", "s", "p", "Escape"}) {
        const std::regex keyLine(std::string("^\\s*") + key + "\\s.*\\S");
        bool listed = false;
        for (const std::string& line : splitLines(run.out))
            listed = listed || std::regex_search(line, keyLine);
        EXPECT_TRUE(listed) << "no line for the key \"" << key << "\" in:\n" << run.out;
    }
}

TEST(CommandLine, WrongArgumentsGiveOneLineOnStderrAndStatusTwo) {
    Workspace workspace;
    addTwoClips(workspace);
    DisplayHold hold;
    ASSERT_TRUE(hold.held());

    const std::vector<std::vector<std::string>> wrongArguments = {
        {"--bogus"},
        {"--at"},
        {"--at", "5"},
        {"--at", "x,y"},
        {"--at", "-1,2"},
        {"--snapshot"},
        {"--snapshot", "window.jpg"},
        {"--snapshot", "window.png", "--frames", "0"},
        {"--frames", "3"},
        {"data/video/1.mp4"},
        {"data/video/1.mp4", "data/video/2.mp4", "--report", "r.html"},
        {"--metrics", "data/video/1.mp4", "data/video/2.mp4", "--offset", "x"},
        {"--metrics", "data/video/1.mp4"},
        {"data/video/1.mp4", "data/video/2.mp4", "--csv", "pairs.csv"},
    };
    for (const std::vector<std::string>& args : wrongArguments) {
        SCOPED_TRACE("framepair " + joined(args));
        const RunResult run = runPlayer(workspace, args, runSeconds);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        const std::vector<std::string> lines = splitLines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_FALSE(lines[0].empty());
    }
}

// Measuring needs no display: the lines, the summary and no progress line when the
// error output is not a terminal; a file it cannot read ends it with status 1.
TEST(CommandLine, MetricsRunWithoutADisplay) {
    Workspace workspace;
    addTwoClips(workspace);
    const RunResult run = runPlayer(
        workspace, {"--metrics", "data/video/1.mp4", "data/video/2.mp4"}, runSeconds, false);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = splitLines(run.out);
    ASSERT_EQ(lines.size(), 1 + 5 + 3u) << run.out;
    EXPECT_EQ(lines[0], "frame1,frame2,psnr_y,psnr,ssim");
    EXPECT_EQ(lines[1].rfind("0,0,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[6].rfind("pairs: 5 ", 0), 0u) << lines[6];

    const RunResult missing = runPlayer(
        workspace, {"--metrics", "data/video/1.mp4", "data/video/9.mp4"}, runSeconds, false);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(splitLines(missing.err),
              std::vector<std::string>{"framepair: cannot read data/video/9.mp4: not found"});
}

TEST(CommandLine, UnwritableSnapshotFailsWithOneLineNamingTheFile) {
    Workspace workspace;
    addTwoClips(workspace);
    std::filesystem::create_directory(workspace.file("folder.png"));
    DisplayHold hold;
    ASSERT_TRUE(hold.held());

    for (const char* place : {"no-such-folder/window.png", "folder.png"}) {
        const std::string target = workspace.file(place);
        SCOPED_TRACE("--snapshot " + target);
        const RunResult run = runPlayer(workspace, {"--snapshot", target}, runSeconds);
        EXPECT_GT(run.status, 0) << "it did not fail, or did not end in time";
        EXPECT_LT(run.status, 128) << "it crashed";
        int naming = 0;
        for (const std::string& line : outputLines(run))
            naming += line.find(target) != std::string::npos;
        EXPECT_EQ(naming, 1) << run.out << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(workspace.file("no-such-folder")));
    EXPECT_TRUE(std::filesystem::is_empty(workspace.file("folder.png")));
}

/// Reads whole lines from a pipe until `count` have come or `seconds` have passed.
std::vector<std::string> readLines(int pipe, size_t count, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string text;
    while (std::count(text.begin(), text.end(), '\n') < static_cast<long>(count) &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd ready{pipe, POLLIN, 0};
        char buffer[4096];
        const ssize_t got = poll(&ready, 1, 100) > 0 ? read(pipe, buffer, sizeof buffer) : 0;
        if (got > 0)
            text.append(buffer, static_cast<size_t>(got));
        else
            usleep(20000);  // no writer yet, or nothing written yet
    }
    std::vector<std::string> lines = splitLines(text);
    if (!text.empty() && text.back() != '\n') lines.pop_back();  // only whole lines
    return lines;
}

// A user who pipes the player's output into another program (or a log) sees each
// line as it is said, not when the player ends.
TEST(CommandLine, EachLineReachesAPipeWhileThePlayerRuns) {
    Workspace workspace;
    ASSERT_TRUE(workspace.addSolidClip("1.mp4", cv::Scalar(0, 0, 255), 5));
    std::ofstream(workspace.file("data/video/2-not-a-video.mp4")) << "plain text";
    ASSERT_TRUE(workspace.addSolidClip("3.mp4", cv::Scalar(255, 0, 0), 5));
    DisplayHold hold;
    ASSERT_TRUE(hold.held());

    const std::string pipePath = workspace.file("output.pipe");
    ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
    // Open before the player starts, so its end of the pipe opens at once.
    const int pipe = open(pipePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    LaunchOptions options = launchIn(workspace);
    options.stdoutPath = pipePath;
    ChildProcess player({playerBinary()}, options);
    ASSERT_TRUE(player.started());

    const std::vector<std::string> lines = readLines(pipe, 4, 10);
    EXPECT_TRUE(player.running()) << "the lines came only when the player ended";
    close(pipe);
    player.stop();
    const std::vector<std::string> expected = {
        "Error: More than 2 video were found ", "unable to load video ",
        workspace.file("data/video/2-not-a-video.mp4") + ": not a video", "570, 320.625"};
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace e2e
