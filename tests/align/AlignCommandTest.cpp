// framepair --align A B: the offset line, the exit status, bad input, and no window
// (it runs without a display).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AlignClips.h"
#include "Process.h"

namespace {

using aligntest::alignClips;
using testsupport::LaunchOptions;
using testsupport::runProgram;
using testsupport::RunResult;
using testsupport::splitLines;

// Joins the program's path and `args` in the order given, so a test can also put a file name
// before the option. Exit status, standard output and standard error come back apart, and the
// tests check each on its own.
RunResult runAlign(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {FRAMEPAIR_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::runWithoutDisplay(argv);
}

// `cut` starts 1.5 s into `source`, which is 45 frames at 30 frames/s, so frame k of the first
// video belongs with frame k - 45 of the second.
TEST(AlignCommand, PrintsTheOffsetLineAndEndsWithStatusZero) {
    const auto& c = alignClips();
    const RunResult run = runAlign({"--align", c.source, c.cut});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = splitLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    // rfind() from position 0 can match only at the start of the line, so 0 means "begins with".
    // The PSNR figure after it is left open because it depends on the encoders.
    EXPECT_EQ(
        lines[0].rfind("offset: -45 frames (video 1 frame k shows with video 2 frame k - 45), "
                       "PSNR ",
                       0),
        0u)
        << lines[0];
    // Standard error is a file here, not a terminal: no progress line.
    EXPECT_EQ(run.err, "");
}

// Raw files line up as their encodes do: the size and layout from the name of one and
// from the command line for the other.
TEST(AlignCommand, RawFilesLineUp) {
    const auto& c = alignClips();
    testsupport::TempDir dir;
    const std::string source = dir.file("source_320x180_30_8bit.yuv");
    const std::string cut = dir.file("cut.raw");
    ASSERT_TRUE(testsupport::runFfmpeg("-i " + testsupport::shellQuote(c.source) +
                                       " -vf scale=320:180 -f rawvideo -pix_fmt yuv420p " +
                                       testsupport::shellQuote(source)));
    ASSERT_TRUE(testsupport::runFfmpeg("-i " + testsupport::shellQuote(c.cut) +
                                       " -f rawvideo -pix_fmt yuv420p10le " +
                                       testsupport::shellQuote(cut)));
    // Cut short by a part of a frame: said in one line, the whole frames line up.
    const auto frames = std::filesystem::file_size(cut) / 172800;
    // The whole frames are counted before this. A 10-bit 4:2:0 frame is 320 x 180 x 1.5 samples of
    // 2 bytes, 172800 bytes, so 100 more bytes never complete another one. The stream is a
    // temporary and closes at the end of the statement, before the program reads the file.
    std::ofstream(cut, std::ios::binary | std::ios::app) << std::string(100, '\0');
    const RunResult run = runAlign({"--align", source, cut, "--size", "320x180", "--pixel-format",
                                    "yuv420p10le", "--rate", "30"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("offset: -45 frames", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "framepair: " + cut +
                           ": not a whole number of frames of 320x180 yuv420p10le (172800 bytes "
                           "each): its " +
                           std::to_string(frames) + " whole frames are shown\n");
}

// Finding no match is an answer, not a failure, so the status is 0, unlike that of a file that
// cannot be read. The first file stands before --align here, which must work as well.
TEST(AlignCommand, NoClearMatchIsOneLineAndStatusZero) {
    const auto& c = alignClips();
    const RunResult run = runAlign({c.source, "--align", c.unrelated});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = splitLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0].rfind("offset: no offset within 10 seconds", 0), 0u) << lines[0];
}

TEST(AlignCommand, AFileThatCannotBeReadGivesTheReasonAndStatusOne) {
    const auto& c = alignClips();
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    // One case for each position, since the message has to name the right video. No clip is ever
    // made at the ".missing" path.
    const Case cases[] = {
        {{"--align", c.source + ".missing", c.source},
         "video 1 (" + c.source + ".missing): not found"},
        {{"--align", c.source, c.notAVideo}, "video 2 (" + c.notAVideo + "): not a video"},
    };
    for (const Case& test : cases) {
        const RunResult run = runAlign(test.args);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "framepair: offset: cannot read " + test.reason + "\n");
    }
}

TEST(AlignCommand, UsageErrorsGiveOneLineAndStatusTwo) {
    const auto& c = alignClips();
    // No file, one file, three files, then two options that --align does not go with. Just the
    // number of lines is checked, not their wording.
    const std::vector<std::vector<std::string>> wrong = {
        {"--align"},
        {"--align", c.source},
        {"--align", c.source, c.cut, c.source},
        {"--align", c.source, c.cut, "--at", "1,2"},
        {"--align", c.source, c.cut, "--snapshot", "s.png"},
    };
    for (const auto& args : wrong) {
        const RunResult run = runAlign(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(splitLines(run.err).size(), 1u) << run.err;
    }
}

TEST(AlignCommand, ShowsProgressOnlyOnATerminal) {
    const auto& c = alignClips();
    // script(1) gives the program a terminal; what it shows there comes back on stdout.
    const std::string command = std::string(FRAMEPAIR_BINARY) + " --align " +
                                testsupport::shellQuote(c.source) + " " +
                                testsupport::shellQuote(c.cut);
    LaunchOptions options;
    options.timeoutSeconds = 120;
    // With -e, script ends with the status of the command it ran, so the check below is of
    // framepair's own status; -q leaves out script's own messages. A shell runs the command, hence
    // the quoted paths.
    const RunResult run = runProgram({"script", "-qec", command, "/dev/null"}, options);
    ASSERT_EQ(run.status, 0) << run.err;
    // The progress and the result share one terminal stream, so both are looked for anywhere in
    // it.
    EXPECT_NE(run.out.find("aligning: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("offset: -45 frames"), std::string::npos) << run.out;
}

}  // namespace
