// The command line.
#include <gtest/gtest.h>

#include "app/Controls.h"
#include "app/Options.h"

namespace {

using framepair::parseOptions;

// An empty path or an optional without a value is how the options say "not given"; an empty
// command line is valid and leaves no error.
TEST(Options, NoArgumentsMeanTheDataFolderAndTheWindow) {
    const auto parsed = parseOptions({});
    EXPECT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.video1.empty());
    EXPECT_TRUE(parsed.options.snapshotPath.empty());
    EXPECT_FALSE(parsed.options.startFrames.has_value());
    EXPECT_TRUE(parsed.options.pacing);
}

// Options may stand between the two file names, which are taken in the order typed. The ending of
// the snapshot file is accepted in capitals too, and --frames is allowed here because --snapshot
// is given; alone it is refused.
TEST(Options, UnderstoodArguments) {
    const auto parsed = parseOptions(
        {"one.mp4", "--at", "120,118", "two.mkv", "--snapshot", "s.PNG", "--frames", "30"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.video1, "one.mp4");
    EXPECT_EQ(parsed.options.video2, "two.mkv");
    EXPECT_EQ(parsed.options.snapshotPath, "s.PNG");
    EXPECT_EQ(parsed.options.frames, 30);
    ASSERT_TRUE(parsed.options.startFrames.has_value());
    // The pair keeps the order typed, 120 first. As an optional it also tells "--at 0,0" from no
    // --at at all.
    EXPECT_EQ(*parsed.options.startFrames, std::make_pair(120, 118));
    // These need no file names beside them, though a single file name alone is an error.
    EXPECT_TRUE(parseOptions({"--help"}).options.showHelp);
    EXPECT_TRUE(parseOptions({"--version"}).options.showVersion);
    EXPECT_FALSE(parseOptions({"--no-pacing"}).options.pacing);
}

TEST(Options, ViewsStartAsTheCommandLineSays) {
    const struct {
        std::vector<std::string> args;
        framepair::ViewKind view;
        double wipe, zoom;
    } cases[] = {
        {{}, framepair::ViewKind::side, 0.5, 1},
        {{"--view", "wipe", "--wipe", "0.25"}, framepair::ViewKind::wipe, 0.25, 1},
        {{"--view", "difference", "--zoom", "4"}, framepair::ViewKind::difference, 0.5, 4},
        {{"--view", "side", "--zoom", "64", "--wipe", "1"}, framepair::ViewKind::side, 1, 64},
        {{"--wipe", "0", "--zoom", "1.5"}, framepair::ViewKind::side, 0, 1.5},
    };
    for (const auto& c : cases) {
        const auto parsed = parseOptions(c.args);
        ASSERT_EQ(parsed.error, "") << ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.options.views.view, c.view) << ::testing::PrintToString(c.args);
        // Exact comparison of doubles works because the values in the table, such as 0.25 and 1.5,
        // have exact binary forms.
        EXPECT_EQ(parsed.options.views.wipe, c.wipe) << ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.options.views.zoom, c.zoom) << ::testing::PrintToString(c.args);
    }
}

// The word after --offset is its value even when it begins with a dash, so "-3" is not mistaken
// for an option. A plus sign is accepted as well, and --metrics may come after the file names.
TEST(Options, MetricsArguments) {
    const auto parsed =
        parseOptions({"--metrics", "a.mp4", "b.mkv", "--offset", "-3", "--csv", "pairs.csv"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.metrics);
    EXPECT_EQ(parsed.options.video1, "a.mp4");
    EXPECT_EQ(parsed.options.video2, "b.mkv");
    EXPECT_EQ(parsed.options.offset, -3);
    EXPECT_EQ(parsed.options.csvPath, "pairs.csv");
    EXPECT_EQ(parseOptions({"a", "b", "--metrics", "--offset", "+12"}).options.offset, 12);
    EXPECT_EQ(parseOptions({"a", "b", "--metrics"}).options.offset, 0);
    EXPECT_FALSE(parseOptions({"a", "b"}).options.metrics);
}

// The first file is the reference and the rest are renditions. The first rendition is also kept as
// video2, so code that handles just two videos and code that walks the list see the same file.
TEST(Options, AReferenceWithUpToNineRenditionsEachWithItsOffset) {
    const auto one = parseOptions({"ref.mp4", "enc.mp4"});
    EXPECT_EQ(one.options.renditions, (std::vector<std::string>{"enc.mp4"}));
    std::vector<std::string> ten = {"ref.mp4"};
    // With the reference this makes ten names, the most accepted; eleven are refused.
    for (int i = 1; i <= 9; ++i) ten.push_back("enc-" + std::to_string(i) + ".mp4");
    const auto nine = parseOptions(ten);
    EXPECT_EQ(nine.error, "");
    EXPECT_EQ(nine.options.video1, "ref.mp4");
    EXPECT_EQ(nine.options.video2, "enc-1.mp4");
    EXPECT_EQ(nine.options.renditions.size(), 9u);
    EXPECT_EQ(nine.options.renditions.back(), "enc-9.mp4");

    const auto each = parseOptions(
        {"--metrics", "r", "a", "b", "--offset", "2", "--offset", "-1", "--report", "ladder.html"});
    EXPECT_EQ(each.error, "");
    // Several offsets go with the renditions in the order typed: 2 for "a", -1 for "b". More
    // offsets than renditions are refused.
    EXPECT_EQ(each.options.offsets, (std::vector<int>{2, -1}));
    EXPECT_EQ(each.options.reportPath, "ladder.html");
    // One offset is every rendition's.
    const auto all = parseOptions({"--metrics", "r", "a", "b", "--offset", "4"});
    EXPECT_EQ(all.options.offset, 4);
    // A single --offset is stored in offset and the list stays empty, so a reader of the options
    // has to look at the list first and fall back on the one value.
    EXPECT_TRUE(all.options.offsets.empty());
}

// Zero, an empty string and a rate that is not given() stand for "unsaid", which is why a size of
// 0x1080 or a rate of 0 on the command line has to be an error.
TEST(Options, RawFileArguments) {
    const auto parsed = parseOptions({"a.yuv", "b.raw", "--size", "1920x1080", "--pixel-format",
                                      "yuv420p10le", "--rate", "29.97"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.raw.width, 1920);
    EXPECT_EQ(parsed.options.raw.height, 1080);
    EXPECT_EQ(parsed.options.raw.pixelFormat, "yuv420p10le");
    // The decimal 29.97 becomes the exact broadcast rate 30000/1001 (about 29.97003) rather than
    // 2997/100, which would drift from it over a long clip.
    EXPECT_EQ(parsed.options.raw.rate.num, 30000);
    EXPECT_EQ(parsed.options.raw.rate.den, 1001);
    // Unsaid, they leave the name (and the defaults) to say it.
    const auto plain = parseOptions({"a.yuv", "b.yuv"});
    EXPECT_EQ(plain.options.raw.width, 0);
    EXPECT_EQ(plain.options.raw.pixelFormat, "");
    EXPECT_FALSE(plain.options.raw.rate.given());
    // The whole word must be understood: a valid size followed by "x3" is refused, not cut down to
    // its first two numbers.
    EXPECT_EQ(parseOptions({"a.yuv", "b.yuv", "--size", "1920x1080x3"}).error,
              "--size needs a width and height, as in --size 1920x1080");
}

// Each row breaks one rule: a missing value, a number out of range or with text after it, or an
// option without the one it depends on, such as --csv without --metrics. Some are close to valid:
// "99999999999" does not fit a 32-bit int, "1e1" would be 10 but exponents are not accepted, "nan"
// compares false with both limits, so a plain test for too small or too large lets it through, and
// "Wipe" fails because view names are case-sensitive.
TEST(Options, WrongArgumentsAreRefusedWithAReason) {
    const std::vector<std::vector<std::string>> wrong = {
        {"only-one.mp4"},
        {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"},  // more than 9 renditions
        {"--metrics", "a", "b", "c", "--offset", "1", "--offset", "2", "--offset", "3"},
        {"a", "b", "--report", "r.html"},
        {"--metrics", "a", "b", "--report", "r.txt"},
        {"--metrics", "a", "b", "--report"},
        {"--align", "a", "b", "c"},
        {"--snapshot"},
        {"--snapshot", "picture.jpg"},
        {"--frames", "10"},
        {"--snapshot", "s.png", "--frames", "0"},
        {"--snapshot", "s.png", "--frames", "-3"},
        {"--snapshot", "s.png", "--frames", "99999999999"},
        {"--snapshot", "s.png", "--frames", "7x"},
        {"--at", "12"},
        {"--at", "12,"},
        {"--at", "-1,4"},
        {"--at", "1,2,3"},
        {"--at"},
        {"--bogus"},
        {"", "b.mp4"},
        // The views.
        {"--view"},
        {"--view", "sideways"},
        {"--view", "Wipe"},
        {"--wipe"},
        {"--wipe", "1.5"},
        {"--wipe", "-0.1"},
        {"--wipe", "half"},
        {"--wipe", "0.5x"},
        {"--zoom", "0.5"},
        {"--zoom", "65"},
        {"--zoom", "nan"},
        {"--zoom", "1e1"},
        {"--zoom"},
        {"--metrics"},
        {"--metrics", "a.mp4"},
        {"a.mp4", "b.mp4", "--offset", "3"},
        {"a.mp4", "b.mp4", "--csv", "pairs.csv"},
        {"--metrics", "a.mp4", "b.mp4", "--offset"},
        {"--metrics", "a.mp4", "b.mp4", "--offset", "x"},
        {"--metrics", "a.mp4", "b.mp4", "--offset", "-"},
        {"--metrics", "a.mp4", "b.mp4", "--offset", "2.5"},
        {"--metrics", "a.mp4", "b.mp4", "--offset", "-99999999999"},
        {"--metrics", "a.mp4", "b.mp4", "--csv"},
        {"--metrics", "a.mp4", "b.mp4", "--csv", ""},
        {"--metrics", "a.mp4", "b.mp4", "--snapshot", "s.png"},
        {"--metrics", "a.mp4", "b.mp4", "--at", "1,2"},
        // Raw files.
        {"a.yuv", "b.yuv", "--size"},
        {"a.yuv", "b.yuv", "--size", "1920"},
        {"a.yuv", "b.yuv", "--size", "0x1080"},
        {"a.yuv", "b.yuv", "--pixel-format", "yuv"},
        {"a.yuv", "b.yuv", "--pixel-format"},
        {"a.yuv", "b.yuv", "--rate", "0"},
        {"a.yuv", "b.yuv", "--rate", "fast"},
        {"a.yuv", "b.yuv", "--rate"},
    };
    for (const auto& args : wrong) {
        const auto parsed = parseOptions(args);
        std::string joined;
        // The quotes make an empty argument visible in a failure message, as ''.
        for (const auto& a : args) joined += "'" + a + "' ";
        EXPECT_NE(parsed.error, "") << joined;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "one line: " << parsed.error;
    }
}

// The table is searched for the text of each row, so a key or control added to the lists must also
// reach the help, while column widths and order are free to change.
TEST(Options, HelpListsEveryKeyAndControlOfTheOneTable) {
    const std::string table = framepair::helpTable();
    for (const auto* rows : {&framepair::keyHelp(), &framepair::controlHelp()}) {
        for (const auto& row : *rows) {
            EXPECT_NE(table.find(row.control), std::string::npos) << row.control;
            EXPECT_NE(table.find(row.action), std::string::npos) << row.action;
        }
    }
}

}  // namespace
