// Bad inputs given to the real program in a real window: each case prepares a
// working folder, runs framepair to a snapshot and checks how it ended, the
// line it printed, the picture it showed and that it touched no input file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "BadFiles.h"
#include "Process.h"
#include "SanitizedRun.h"
#include "Workspace.h"

namespace hardening {

using testsupport::cannotDropPermissionOverride;
using testsupport::hasSanitizerReport;
using testsupport::LaunchOptions;
using testsupport::runProgram;
using testsupport::RunResult;
using testsupport::Workspace;
namespace {

constexpr int windowWidth = 1300, windowHeight = 650;
constexpr int notChecked = -2;

struct BinaryCase {
    const char* name;
    /// Lays out the workspace; returns the arguments before the snapshot options.
    std::function<std::vector<std::string>(Workspace&)> prepare;
    int status;                      ///< expected exit status
    std::vector<std::string> lines;  ///< each must be (part of) one printed line; "a|b": either
    bool snapshot;                   ///< whether the picture must be written
    int shown1 = notChecked;  ///< frame index the picture shows for video 1 (-1: none readable)
    int shown2 = notChecked;
    bool withoutPermissionOverride = false;
};

std::vector<std::string> videos(const std::string& v1, const std::string& v2,
                                const std::string& at = "") {
    std::vector<std::string> args{v1, v2};
    if (!at.empty()) args.insert(args.end(), {"--at", at});
    return args;
}

/// A prepare step that names two files on the command line.
std::function<std::vector<std::string>(Workspace&)> named(std::function<std::string()> v1,
                                                          std::function<std::string()> v2,
                                                          std::string at = "") {
    return [=](Workspace&) { return videos(v1(), v2(), at); };
}

/// A prepare step that replaces one interface file (empty bytes: removes it).
std::function<std::vector<std::string>(Workspace&)> interfaceFile(
    const std::string& relative, std::function<std::string(const std::string&)> spoil) {
    return [=](Workspace& w) {
        const std::string path = w.file("data/" + relative);
        const std::string spoiled = spoil(readWhole(path));
        std::remove(path.c_str());
        if (!spoiled.empty()) writeWhole(path, spoiled);
        return videos(files::goodClip(), files::goodClip(), "5,6");
    };
}

const auto removed = [](const std::string&) { return std::string(); };
const auto garbage = [](const std::string&) { return std::string(5000, '\x7f') + "not a picture"; };
const auto halved = [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); };

/// The barcode of the picture drawn in video 1's or video 2's place of the
/// snapshot. The places take video 1's proportions (no taller than leaves room
/// for the panels); each picture keeps its own proportions inside its place, on
/// the background, so the picture is what differs from the background there.
int shownInSnapshot(const cv::Mat& shot, int video, double aspect) {
    const int width = windowWidth / 2 - 80;
    const int height = std::min(static_cast<int>(width / aspect), windowHeight - 240);
    const int x = video == 1 ? 20 : width + 30;
    const cv::Mat place = shot(cv::Rect(x, 20, width, height));
    cv::Mat notBackground;
    cv::inRange(place, cv::Scalar(50, 50, 50), cv::Scalar(50, 50, 50), notBackground);
    cv::bitwise_not(notBackground, notBackground);
    const cv::Rect picture = cv::boundingRect(notBackground);
    if (picture.empty()) return -1;
    return testsupport::readBarcode(place(picture));
}

bool printedLine(const std::string& out, const std::string& expected) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream alternatives(expected);
        for (std::string part; std::getline(alternatives, part, '|');)
            if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

std::vector<BinaryCase> cases() {
    using namespace files;
    return {
        {"ZeroByteFile",
         named(zeroBytes, goodClip, "0,7"),
         0,
         {"unable to load video"},
         true,
         notChecked,
         7},
        {"TextFileNamedMp4",
         named(goodClip, textNamedMp4, "9,0"),
         0,
         {"unable to load video"},
         true,
         9},
        {"AudioOnly",
         named(audioOnly, goodClip, "0,4"),
         0,
         {"unable to load video"},
         true,
         notChecked,
         4},
        {"TruncatedMp4BeforeTheCut", named(truncatedMp4, goodClip, "20,3"), 0, {}, true, 20, 3},
        // The slider's range ends at the frames the file really holds, one past
        // the last: the seek to that top fails and the first picture stays.
        {"TruncatedMp4PastTheCut",
         named(truncatedMp4, goodClip, "85,3"),
         0,
         {"cannot read frame "},
         true,
         0,
         3},
        {"TruncatedMkvPastTheCut",
         named(truncatedMkv, goodClip, "85,3"),
         0,
         {"cannot read frame "},
         true,
         0,
         3},
        {"DirectoryNamedAsVideo",
         [](Workspace& w) {
             mkdir(w.file("folder.mp4").c_str(), 0755);
             return videos(w.file("folder.mp4"), files::goodClip(), "0,2");
         },
         0,
         {"unable to load video"},
         true,
         notChecked,
         2},
        {"DirectoryAmongTheVideos",
         [](Workspace& w) {
             mkdir(w.file("data/video/a-folder").c_str(), 0755);
             w.addVideo("b.mp4", files::goodClip());
             w.addVideo("c.mp4", files::goodClip());
             return std::vector<std::string>{"--at", "3,3"};
         },
         0,
         {"Error: More than 2 video were found", "unable to load video"},
         true,
         notChecked,
         3},
        {"UnreadableFile",
         [](Workspace& w) {
             writeWhole(w.file("locked.mp4"), readWhole(files::goodClip()));
             chmod(w.file("locked.mp4").c_str(), 0);
             w.openToAll();
             return videos(w.file("locked.mp4"), files::goodClip(), "0,5");
         },
         0,
         {"unable to load video"},
         true,
         notChecked,
         5,
         true},
        {"VeryDifferentSizesAndProportions",
         named(wideClip, tallClip, "12,13"),
         0,
         {"570, 42.75"},
         true,
         12},
        {"OnePixelBesideCinemaSize",
         named(onePixelClip, cinemaClip, "9,3"),
         0,
         {"410, 410"},
         true,
         notChecked,
         3},
        {"OddWidthAndHeight", named(oddSizeClip, oddSizeClip, "7,29"), 0, {}, true, 7, 29},
        {"OneFrameVideo", named(oneFrameClip, goodClip, "0,59"), 0, {}, true, 0, 59},
        {"OneFrameVideoAskedForItsSecondFrame",
         named(oneFrameClip, goodClip, "1,1"),
         0,
         {"cannot read frame 1"},
         true,
         0,
         1},
        {"NoFrameCountInContainer", named(noCountMkv, goodClip, "59,30"), 0, {}, true, 59, 30},
        // Frames are told apart by their timestamps; a bare stream has none, so it
        // is refused with the usual message and the other video still plays.
        {"BareStreamWithoutContainer",
         named(rawStream, goodClip, "59,30"),
         0,
         {"unable to load video"},
         true,
         notChecked,
         30},
        {"ContainerClaimsTooManyFrames",
         named(wrongCountAvi, goodClip, "59,30"),
         0,
         {},
         true,
         59,
         30},
        // Whether the slider already knows the true count (and so stops the request at 60)
        // depends on whether the frame index was finished before the window opened.
        {"ContainerClaimsTooManyFramesAskedPastTheEnd",
         named(wrongCountAvi, goodClip, "100,30"),
         0,
         {"cannot read frame 60|cannot read frame 100"},
         true,
         0,
         30},
        {"FontMissing",
         interfaceFile("GUI/DejaVuSans-Bold.ttf", removed),
         0,
         {"cannot load font"},
         true,
         5,
         6},
        {"FontCorrupt",
         interfaceFile("GUI/DejaVuSans-Bold.ttf", garbage),
         0,
         {"cannot load font"},
         true,
         5,
         6},
        {"FontTruncated", interfaceFile("GUI/DejaVuSans-Bold.ttf", halved), 0, {}, true, 5, 6},
        {"PlayPictureMissing",
         interfaceFile("GUI/play.png", removed),
         0,
         {"cannot load image"},
         true,
         5,
         6},
        {"PlayPictureCorrupt",
         interfaceFile("GUI/play.png", garbage),
         0,
         {"cannot load image"},
         true,
         5,
         6},
        {"PlayPictureTruncated",
         interfaceFile("GUI/play.png", halved),
         0,
         {"cannot load image"},
         true,
         5,
         6},
        {"HelpPictureMissing",
         interfaceFile("how2.PNG", removed),
         0,
         {"cannot load image"},
         true,
         5,
         6},
        {"HelpPictureCorrupt",
         interfaceFile("how2.PNG", garbage),
         0,
         {"cannot load image"},
         true,
         5,
         6},
        {"HelpPictureTruncated", interfaceFile("how2.PNG", halved), 0, {}, true, 5, 6},
        {"NoVideosInTheFolder",
         [](Workspace&) { return std::vector<std::string>{}; },
         1,
         {"Two videos are needed"},
         false},
        {"OneVideoInTheFolder",
         [](Workspace& w) {
             w.addVideo("only.mp4", files::goodClip());
             return std::vector<std::string>{};
         },
         1,
         {"Two videos are needed"},
         false},
        {"SnapshotPathIsADirectory",
         [](Workspace& w) {
             mkdir(w.file("shot.png").c_str(), 0755);
             return videos(files::goodClip(), files::goodClip());
         },
         1,
         {"cannot write snapshot"},
         false},
    };
}

// Test names and failure messages show the case by its name.
void PrintTo(const BinaryCase& c, std::ostream* os) { *os << c.name; }

/// Runs the program; a run whose window could not reach the display at all
/// (the X server of a busy shared machine refusing a connection) is tried again,
/// since it says nothing about the program.
RunResult runWithDisplay(const std::vector<std::string>& argv, const LaunchOptions& options) {
    RunResult run;
    for (int attempt = 0; attempt < 3; ++attempt) {
        run = runProgram(argv, options);
        const bool noDisplay =
            run.out.find("no display: cannot open a window") != std::string::npos ||
            run.err.find("failed to open display") != std::string::npos;
        if (!noDisplay) break;
    }
    return run;
}

class BinaryInput : public testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryInput, EndsAsExpectedAndTouchesNoInput) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    const BinaryCase& c = GetParam();
    Workspace workspace;
    const std::vector<std::string> args = c.prepare(workspace);
    for (const std::string& a : args) ASSERT_FALSE(a.empty()) << "a test file could not be made";

    // Every file the program may read, with its bytes, to show afterwards that none changed.
    std::map<std::string, std::string> inputs;
    for (const std::string& a : args)
        if (a.front() == '/') inputs[a] = readWhole(a);
    for (const char* name : {"data/GUI/DejaVuSans-Bold.ttf", "data/GUI/play.png", "data/how2.PNG"})
        inputs[workspace.file(name)] = readWhole(workspace.file(name));

    std::vector<std::string> argv{FRAMEPAIR_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string shotPath = workspace.file("shot.png");
    argv.insert(argv.end(), {"--snapshot", shotPath, "--frames", "3", "--no-pacing"});
    LaunchOptions options;
    options.workingDir = workspace.path();
    options.timeoutSeconds = 120;
    options.withoutPermissionOverride = c.withoutPermissionOverride;
    options.setVariables = testsupport::sanitizedRunEnvironment();
    options.setVariables.emplace_back("FRAMEPAIR_DATA", workspace.file("data"));
    const RunResult run = runWithDisplay(argv, options);
    if (run.status == cannotDropPermissionOverride)
        GTEST_SKIP() << "cannot take root's file permission override away here";

    const std::string said = "stdout:\n" + run.out + "stderr:\n" + run.err;
    ASSERT_FALSE(run.timedOut) << said;
    EXPECT_FALSE(hasSanitizerReport(run.err)) << said;
    EXPECT_EQ(run.status, c.status) << said;
    for (const std::string& line : c.lines)
        EXPECT_TRUE(printedLine(run.out, line)) << line << "\n" << said;

    for (const auto& [path, bytes] : inputs)
        EXPECT_EQ(readWhole(path), bytes) << path << " changed";
    EXPECT_NE(access(workspace.file("frames.txt").c_str(), F_OK), 0)
        << "frames.txt written unasked";

    struct stat shotInfo {};
    const bool shotWritten = stat(shotPath.c_str(), &shotInfo) == 0 && S_ISREG(shotInfo.st_mode);
    EXPECT_EQ(shotWritten, c.snapshot) << said;
    if (!shotWritten || !c.snapshot) return;
    const cv::Mat shot = cv::imread(shotPath);
    ASSERT_EQ(shot.cols, windowWidth);
    ASSERT_EQ(shot.rows, windowHeight);
    // The display line gives video 1's picture: "WIDTH, HEIGHT".
    double aspect = 16.0 / 9.0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        double shownWidth = 0, shownHeight = 0;
        if (std::sscanf(line.c_str(), "%lf, %lf", &shownWidth, &shownHeight) == 2 &&
            shownHeight > 0) {
            aspect = shownWidth / shownHeight;
            break;
        }
    }
    if (c.shown1 != notChecked) {
        EXPECT_EQ(shownInSnapshot(shot, 1, aspect), c.shown1) << said;
    }
    if (c.shown2 != notChecked) {
        EXPECT_EQ(shownInSnapshot(shot, 2, aspect), c.shown2) << said;
    }
}

// Arguments the program does not understand are echoed in its one-line message;
// control characters in them must not break the line or reach the terminal raw.
TEST(CommandLine, UnknownOptionIsOneLineWhateverItHolds) {
    const std::string arguments[] = {"--at\n0,118", "--\x1b[2J\x1b]0;title\x07", "-\r\x7f",
                                     "--x\ty"};
    for (const std::string& argument : arguments) {
        SCOPED_TRACE(argument);
        LaunchOptions options;
        options.timeoutSeconds = 30;
        const RunResult run = runProgram({FRAMEPAIR_BINARY, argument}, options);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.empty());
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_EQ(run.err.rfind("framepair: unknown option -", 0), 0u) << run.err;
        for (unsigned char c : run.err.substr(0, run.err.size() - 1)) EXPECT_GE(c, 0x20) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Program, BinaryInput, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<BinaryCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace hardening
