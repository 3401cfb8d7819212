// The frame-number export file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Clips.h"
#include "app/FrameExport.h"
#include "kit/DataPath.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

TEST(FrameExport, ReplacesTheFileWholeAndLeavesNothingElseBehind) {
    testsupport::TempDir dir;
    const std::string path = dir.file("frames.txt");
    std::ofstream(path) << "an older and much longer export that must disappear entirely\n";
    std::string error;
    ASSERT_TRUE(framepair::writeFrameNumbers(path, 1, 2, 3, error)) << error;
    EXPECT_EQ(readFile(path), "Video 1\t-\tVideo 2\t-\tMain \n1 -  2 - 3\n");
    EXPECT_EQ(kit::listDirectory(dir.path()), std::vector<std::string>{"frames.txt"})
        << "no temporary file is left beside it";
}

TEST(FrameExport, APlaceThatCannotBeWrittenIsAFailureWithAReason) {
    testsupport::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("frames.txt").c_str(), 0700), 0);
    std::string error;
    EXPECT_FALSE(framepair::writeFrameNumbers(dir.file("frames.txt"), 1, 2, 3, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(framepair::writeFrameNumbers(dir.file("missing/frames.txt"), 1, 2, 3, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
