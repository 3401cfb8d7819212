/*
 * Checks that fonts load, measure, draw and decode text as the interface needs. Sizes are compared
 * with values worked out from the font's proportions, and drawing is checked through a recording
 * renderer instead of pixels. Font names are relative to the data root, which the fixture sets
 * before each of its tests.
 */
#include "kit/TrueTypeFont.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <opencv2/core.hpp>

#include "kit/DataPath.h"
#include "kit/Graphics.h"
#include "kit/RecordingRenderer.h"

namespace {

const char* fontFile = "GUI/DejaVuSans-Bold.ttf";

class FontTest : public ::testing::Test {
protected:
    // Needed before each test, because one of them points the root at a temporary folder and
    // leaves it there.
    void SetUp() override { kit::setDataRoot(FRAMEPAIR_DATA_DIR); }
};

TEST_F(FontTest, LoadsTheInterfaceFontAtThreeSizesInTheRatioOfTheirPoints) {
    kit::TrueTypeFont large, medium, small;
    ASSERT_TRUE(large.load(fontFile, 10, true, true, false, 0.0f, 150));
    ASSERT_TRUE(medium.load(fontFile, 8, true, true, false, 0.0f, 150));
    ASSERT_TRUE(small.load(fontFile, 6, true, true, false, 0.0f, 150));
    // For 8 points, 16.7 / 1.164 is about 14.3 pixels per em, and 0.73 of that is about 10.5, so
    // heights from about 9 to 12 pass.
    const float h10 = large.getStringBoundingBox("1", 0, 0).height;
    const float h8 = medium.getStringBoundingBox("1", 0, 0).height;
    const float h6 = small.getStringBoundingBox("1", 0, 0).height;
    // 8 points at 150 dots per inch is a cell of 16.7 pixels; this font's cell is
    // 1.164 em and a digit stands 0.73 em tall.
    EXPECT_NEAR(h8, 8 / 72.0 * 150 / 1.164 * 0.73, 1.5);
    EXPECT_GT(h10, h8);
    EXPECT_GT(h8, h6);
    // The ratio should be about 1.67; values from 1.42 to 1.92 are accepted.
    EXPECT_NEAR(h10 / h6, 10.0 / 6.0, 0.25);
}

TEST_F(FontTest, BoundingBoxSitsOnTheBaselineAndGrowsWithTheText) {
    kit::TrueTypeFont font;
    ASSERT_TRUE(font.load(fontFile, 8));
    // y grows downwards, so y + height is the bottom edge, expected within a pixel of the baseline
    // at 50.
    const kit::Rectangle one = font.getStringBoundingBox("1", 100, 50);
    EXPECT_NEAR(one.y + one.height, 50, 1.0);  // a digit stands on the baseline
    EXPECT_GE(one.x, 100);
    const float wShort = font.getStringBoundingBox("MAIN", 0, 0).width;
    const float wLong = font.getStringBoundingBox("MAIN CONTROL", 0, 0).width;
    EXPECT_GT(wShort, 20);
    // Twelve characters against four, so the longer text must be more than twice as wide.
    EXPECT_GT(wLong, wShort * 2);
    // A descender reaches below the baseline.
    const kit::Rectangle g = font.getStringBoundingBox("g", 0, 0);
    EXPECT_GT(g.y + g.height, 1.0f);
    EXPECT_EQ(font.getStringBoundingBox("", 0, 0).width, 0);
}

TEST_F(FontTest, AFontThatFailedToLoadMeasuresEmptyAndDrawsNothing) {
    kit::RecordingRenderer recorder;
    // Declared after the recorder it refers to, so it is destroyed first.
    kit::ScopedRenderer scoped(recorder);
    kit::TrueTypeFont font;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(font.load("GUI/no-such-font.ttf", 8));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no-such-font.ttf"), std::string::npos);
    // One newline means the failure is reported in a single line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_FALSE(font.isLoaded());
    // The whole rectangle is zero, so the position 3, 4 does not show up in it either.
    EXPECT_EQ(font.getStringBoundingBox("MAIN CONTROL", 3, 4), kit::Rectangle{});
    font.drawString("MAIN CONTROL", 3, 4);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(FontTest, DrawStringHandsTheBaselineAndCurrentColourToTheRenderer) {
    kit::RecordingRenderer recorder;
    kit::ScopedRenderer scoped(recorder);
    kit::TrueTypeFont font;
    ASSERT_TRUE(font.load(fontFile, 6));
    kit::setColor(kit::Color(255, 0, 0, 255));
    font.drawString("TIME: : 0.00", 12, 34);
    // The text arrives as one call, not one per character.
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].text, "TIME: : 0.00");
    EXPECT_EQ(recorder.calls[0].x, 12);
    EXPECT_EQ(recorder.calls[0].y, 34);
    EXPECT_EQ(recorder.calls[0].color, kit::Color(255, 0, 0, 255));
    // Compared by address: the renderer is handed this very font object.
    EXPECT_EQ(recorder.calls[0].font, &font);
}

// A font loaded again at the same size is the same font (it is rendered once
// per process), and a font file changed on disk in between is read again: a file
// spoilt since is refused, not served from memory.
TEST_F(FontTest, LoadingAgainGivesTheSameFontUnlessTheFileChanged) {
    // A folder of its own, since the font file is overwritten below and the program's copy must
    // stay intact.
    const std::string folder = testing::TempDir() + "font-again/";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    // The name is appended directly, so FRAMEPAIR_DATA_DIR has to end in a slash.
    std::ifstream original(std::string(FRAMEPAIR_DATA_DIR) + fontFile, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(original),
                            std::istreambuf_iterator<char>()};
    // Stops here if the original was not read; otherwise an empty copy would make the loads below
    // fail for the wrong reason.
    ASSERT_FALSE(bytes.empty());
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the first load.
    std::ofstream(folder + "font.ttf", std::ios::binary) << bytes;
    kit::setDataRoot(folder);

    kit::TrueTypeFont first, second;
    ASSERT_TRUE(first.load("font.ttf", 8));
    ASSERT_TRUE(second.load("font.ttf", 8));
    EXPECT_EQ(second.getStringBoundingBox("VIDEO 1: 75.00", 0, 0),
              first.getStringBoundingBox("VIDEO 1: 75.00", 0, 0));
    EXPECT_EQ(second.lineHeight(), first.lineHeight());
    // NORM_INF is the largest difference of any pixel value, so 0 means the two atlases are
    // identical.
    EXPECT_EQ(cv::norm(second.atlas().pixels(), first.atlas().pixels(), cv::NORM_INF), 0);

    // The same file, cut short: no longer a font.
    std::ofstream(folder + "font.ttf", std::ios::binary | std::ios::trunc) << bytes.substr(0, 1000);
    // Asks for the same name and size that loaded twice above, so success here would mean the
    // changed file was not noticed.
    kit::TrueTypeFont spoilt;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(spoilt.load("font.ttf", 8));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot load font"), std::string::npos);
    EXPECT_FALSE(spoilt.isLoaded());
    std::remove((folder + "font.ttf").c_str());
}

// C3 A9 is a valid pair: the low bits 3 and 29 hex combine to 3 * 64 + 41 = 233, which is E9. A
// lead byte without its continuation, before x or at the end of the text, stands for its own
// value, and decoding goes on with the next byte.
TEST(FontDecode, Utf8AndStrayBytes) {
    EXPECT_EQ(kit::TrueTypeFont::decode("A\xC3\xA9"), (std::vector<std::uint32_t>{'A', 0xE9}));
    EXPECT_EQ(kit::TrueTypeFont::decode("\xE9x"), (std::vector<std::uint32_t>{0xE9, 'x'}));
    EXPECT_EQ(kit::TrueTypeFont::decode("\xC3"), (std::vector<std::uint32_t>{0xC3}));
}

}  // namespace
