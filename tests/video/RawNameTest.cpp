// What raw video files' names say: size, rate and pixel format, as codec developers write them.
#include "video/RawName.h"

#include <gtest/gtest.h>

namespace {

// Covers three stages of handling raw video: a name is parsed into fields, those fields are merged
// with options and defaults into a format, and values typed as text are read on their own. The
// first test checks parseRawName field by field from a table; the second passes its result on to
// rawFormatOf; the third calls the text parsers directly. The tests share no state, so they can
// run in any order.
TEST(RawName, NamesGiveSizeRateAndPixelFormat) {
    struct Case {
        const char* name;
        // Only the extension of the last path part decides: "folder.yuv/clip" and a bare "yuv" are
        // not raw, while "plain.yuv" is raw even with its size unknown.
        bool raw;
        // 0 x 0 when the name gives no size. Words count as sizes too: "cif" is 352 x 288 and
        // "1080p50" gives both 1920 x 1080 and the rate 50.
        int width, height;
        // Depth and chroma marks combine: "10bit" with "422" makes yuv422p10le, and "10bit" alone
        // on a .yuv takes 4:2:0. A .yuv with neither stays "", which leaves the choice to the
        // options.
        const char* pixelFormat;  // "" : the name does not say
        // An exact fraction, so 29.97 is expected as 30000/1001 and not as 2997/100.
        video::RawRate rate;      // {0, 1}: the name does not say
        // Compared as a whole string, so rewording a message breaks its row. A name with an error
        // still counts as raw and keeps its size.
        const char* error;
    } cases[] = {
        {"BasketballDrive_1920x1080_50.yuv", true, 1920, 1080, "", {50, 1}, ""},
        {"/seq/Kimono1_1920x1080_24.YUV", true, 1920, 1080, "", {24, 1}, ""},
        {"park_joy_3840x2160_10bit_422.yuv", true, 3840, 2160, "yuv422p10le", {0, 1}, ""},
        {"clip_1280x720_29.97fps_nv12.raw", true, 1280, 720, "nv12", {30000, 1001}, ""},
        {"clip_1280x720_23.976.yuv", true, 1280, 720, "", {24000, 1001}, ""},
        {"clip_1280x720_25fps_yuv420p10le.yuv", true, 1280, 720, "yuv420p10le", {25, 1}, ""},
        {"a-1920x1080-60hz-444-12bit.yuv", true, 1920, 1080, "yuv444p12le", {60, 1}, ""},
        {"foreman_cif.yuv", true, 352, 288, "", {0, 1}, ""},
        {"akiyo_qcif_30.yuv", true, 176, 144, "", {30, 1}, ""},
        {"show_1080p50.yuv", true, 1920, 1080, "", {50, 1}, ""},
        {"grab_640x480.rgb", true, 640, 480, "rgb24", {0, 1}, ""},
        {"grab_640x480_16bit.rgb", true, 640, 480, "rgb48le", {0, 1}, ""},
        {"grab_640x480.bgr", true, 640, 480, "bgr24", {0, 1}, ""},
        {"cam_640x480.nv12", true, 640, 480, "nv12", {0, 1}, ""},
        {"cam_640x480_10bit.nv12", true, 640, 480, "p010le", {0, 1}, ""},
        {"cam_640x480.nv21", true, 640, 480, "nv21", {0, 1}, ""},
        {"depth_640x480_16bit.gray", true, 640, 480, "gray16le", {0, 1}, ""},
        {"luma_640x480.y", true, 640, 480, "gray", {0, 1}, ""},
        {"mono_640x480_400.yuv", true, 640, 480, "gray", {0, 1}, ""},
        {"pic_640x480.444", true, 640, 480, "yuv444p", {0, 1}, ""},
        {"pic_640x480_10bit.yuv", true, 640, 480, "yuv420p10le", {0, 1}, ""},
        {"pic_640x480_8bit_422.yuv", true, 640, 480, "yuv422p", {0, 1}, ""},
        {"pic_640x480_yuv422p.rgb", true, 640, 480, "yuv422p", {0, 1}, ""},  // the name wins
        {"plain.yuv", true, 0, 0, "", {0, 1}, ""},
        {"take_2_640x480.yuv", true, 640, 480, "", {0, 1}, ""},  // a number before the size
        {"x_640x480_10bit.nv21",
         true,
         640,
         480,
         "",
         {0, 1},
         "no pixel format has what the name says (10 bits, .nv21)"},
        {"x_640x480_nv12_yuv420p.yuv",
         true,
         640,
         480,
         "",
         {0, 1},
         "the name gives two pixel formats (nv12, yuv420p)"},
        // Not raw: containers and Y4M (which has a header) are read as before.
        {"clip_1920x1080_50.y4m", false, 0, 0, "", {0, 1}, ""},
        {"clip_1920x1080_50.mp4", false, 0, 0, "", {0, 1}, ""},
        {"yuv", false, 0, 0, "", {0, 1}, ""},
        {"folder.yuv/clip", false, 0, 0, "", {0, 1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const video::RawName name = video::parseRawName(c.name);
        EXPECT_EQ(name.raw, c.raw);
        EXPECT_EQ(name.width, c.width);
        EXPECT_EQ(name.height, c.height);
        // Where an error is expected, the "" in the table is only a filler, so the pixel format is
        // left unchecked.
        if (c.error[0] == '\0') {
            EXPECT_EQ(name.pixelFormat, c.pixelFormat);
        }
        EXPECT_EQ(name.rate.num, c.rate.num);
        EXPECT_EQ(name.rate.den, c.rate.den);
        EXPECT_EQ(name.error, c.error);
    }
}

// The name first, then the command line, then 4:2:0 8-bit at 25 fps.
TEST(RawName, TheFormatComesFromTheNameThenTheOptionsThenTheDefaults) {
    // Each value differs from both the name's and the default, so a check shows which source won:
    // 50 here, 24 in the name, 25 by default.
    video::RawOptions given;
    given.width = 352;
    given.height = 288;
    given.pixelFormat = "nv12";
    given.rate = {50, 1};
    video::RawFormat format;
    std::string error;
    ASSERT_TRUE(
        video::rawFormatOf(video::parseRawName("a_1920x1080_10bit_24.yuv"), given, format, error));
    EXPECT_EQ(format.width, 1920);
    EXPECT_EQ(format.pixelFormat, "yuv420p10le");
    EXPECT_EQ(format.rate.num, 24);
    // The format filled by the call above is reused, so the width must change from 1920 to 352.
    ASSERT_TRUE(video::rawFormatOf(video::parseRawName("a.yuv"), given, format, error));
    EXPECT_EQ(format.width, 352);
    EXPECT_EQ(format.height, 288);
    EXPECT_EQ(format.pixelFormat, "nv12");
    EXPECT_EQ(format.rate.num, 50);
    ASSERT_TRUE(video::rawFormatOf(video::parseRawName("a_320x240.yuv"), {}, format, error));
    EXPECT_EQ(format.pixelFormat, "yuv420p");
    EXPECT_EQ(format.rate.num, 25);
    EXPECT_EQ(format.rate.den, 1);
    // Size is the one value with no default, so without it the call fails.
    EXPECT_FALSE(video::rawFormatOf(video::parseRawName("a.yuv"), {}, format, error));
    EXPECT_EQ(error,
              "raw video without a picture size: give it in the name (_1920x1080) or --size WxH");
}

TEST(RawName, CommandLineValuesAreReadOrRefused) {
    int width = 0, height = 0;
    EXPECT_TRUE(video::parseRawSize("1920x1080", width, height));
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    for (const char* bad :
         {"1920", "0x1080", "1920x", "x1080", "1920x1080x3", "-1x5", "a x b", "123456x2"})
        EXPECT_FALSE(video::parseRawSize(bad, width, height)) << bad;

    struct Rate {
        const char* text;
        int num, den;
    } rates[] = {{"50", 50, 1},
                 {"25fps", 25, 1},
                 {"29.97", 30000, 1001},
                 {"59.94", 60000, 1001},
                 {"30000/1001", 30000, 1001},
                 {"12.5", 25, 2},
                 {"120Hz", 120, 1}};
    for (const Rate& r : rates) {
        // Fresh for each text, so a result left from the previous one cannot pass.
        video::RawRate rate;
        ASSERT_TRUE(video::parseRawRate(r.text, rate)) << r.text;
        EXPECT_EQ(rate.num, r.num) << r.text;
        EXPECT_EQ(rate.den, r.den) << r.text;
    }
    video::RawRate rate;
    // A unit must touch its number: "25fps" is read above, "25 fps" is refused.
    for (const char* bad : {"0", "", "fast", "1/0", "0.5", "5000", "25 fps", "-25", "1e3"})
        EXPECT_FALSE(video::parseRawRate(bad, rate)) << bad;

    for (const char* known : {"yuv420p", "yuv420p10le", "nv12", "rgb24", "gray", "p010le"})
        EXPECT_TRUE(video::knownRawPixelFormat(known)) << known;
    // FFmpeg has formats named vaapi and pal8, yet they are refused; "rgb" works as a file
    // extension but not as a format name.
    for (const char* unknown : {"", "yuv", "420", "vaapi", "pal8", "rgb"})
        EXPECT_FALSE(video::knownRawPixelFormat(unknown)) << unknown;
}

}  // namespace
