// What the player says and how it ends when there is nothing to show: too few
// videos, --help, arguments it does not understand, a snapshot it cannot write.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "PlayerWindow.h"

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
            ASSERT_TRUE(workspace.addSolidClip(std::to_string(i) + ".mp4", cv::Scalar(0, 255, 0), 5));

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
        for (const std::string& line : splitLines(run.out)) listed = listed || std::regex_search(line, keyLine);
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
        {"data/video/1.mp4", "data/video/2.mp4", "data/video/1.mp4"},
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
        for (const std::string& line : outputLines(run)) naming += line.find(target) != std::string::npos;
        EXPECT_EQ(naming, 1) << run.out << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(workspace.file("no-such-folder")));
    EXPECT_TRUE(std::filesystem::is_empty(workspace.file("folder.png")));
}

}  // namespace
}  // namespace e2e
