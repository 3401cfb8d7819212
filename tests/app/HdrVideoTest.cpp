// HDR video (PQ, HLG) beside standard range video: each converted its own way, the curve
// chosen by --tonemap and cycled by "c", named in the title; the readout gives the light.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Player.h"
#include "app/Options.h"
#include "kit/Runtime.h"

namespace {

using apptest::Player;
using testsupport::HdrClip;

/// What the player shows a lane's frame as: a fresh source's picture with `curve`, at
/// the lane's size, in its layout.
cv::Mat expectedPicture(const framepair::VideoLane& lane, video::ToneCurve curve) {
    // Opens the file a second time, so the lane's own reading position is not touched. Only the
    // first frame is read, so the result can be compared with a lane only while that lane shows
    // frame 0. Failure gives an empty Mat.
    video::VideoSource source;
    if (!source.open(lane.filePath)) return {};
    source.setPixelLayout(video::PixelLayout::bgrx);
    source.setToneCurve(curve);
    // Set before reading, like the layout and the curve: the pictures are compared pixel by pixel,
    // and cv::norm refuses two that differ in size or type.
    source.setLargestPictureSize(lane.fittedWidth, lane.fittedHeight);
    cv::Mat picture;
    return source.read(picture) ? picture : cv::Mat();
}

// Makes an HDR clip and a standard range clip of the same size afresh for each test. A failed
// ASSERT in SetUp keeps the test body from running on clips that do not exist.
class HdrBesideSdr : public ::testing::Test {
protected:
    // Must stay declared before the two paths, whose initializers call it.
    testsupport::TempDir clips;
    std::string hdr = clips.file("hdr.mkv"), sdr = clips.file("sdr.mp4");
    void SetUp() override {
        HdrClip clip;
        clip.width = 640;
        clip.height = 360;
        // The L pair counts in steps of 0.0001 cd/m2, so the mastering display peaks at 4000
        // cd/m2, while the content's own maximum (MaxCLL) is 1000.
        clip.metadata =
            "master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)"
            "L(40000000,50):max-cll=1000,400";
        ASSERT_TRUE(testsupport::makeHdrClip(hdr, clip));
        ASSERT_TRUE(testsupport::runFfmpeg(
            "-f lavfi -i testsrc2=size=640x360 -frames:v 3 -c:v libx264 -pix_fmt yuv420p " +
            testsupport::shellQuote(sdr)));
    }
};

TEST_F(HdrBesideSdr, EachIsConvertedItsOwnWayAndCCyclesTheCurve) {
    Player player({{"a.mkv", hdr}, {"b.mp4", sdr}});
    player.frames(2);
    // References, not copies: each comparison below reads the picture the lane holds at that
    // moment.
    const framepair::VideoLane& video1 = player.app().getVideo1();
    const framepair::VideoLane& video2 = player.app().getVideo2();
    ASSERT_LT(video1.fittedWidth, 640) << "shown smaller than the frames";
    EXPECT_EQ(player.app().getToneCurve(), video::kDefaultToneCurve);
    EXPECT_EQ(video1.hdrLabel(), "HDR PQ, mobius");
    EXPECT_EQ(video2.hdrLabel(), "");
    EXPECT_NE(kit::getWindowTitle().find("a.mkv 0 (0:00.000) [HDR PQ, mobius] | b.mp4 0"),
              std::string::npos)
        << kit::getWindowTitle();
    // Cloned because a plain Mat copy shares its pixels; the later checks could then compare the
    // lane's buffer with itself and would pass whatever happened to it.
    const cv::Mat sdrPicture = video2.picture.pixels().clone();
    EXPECT_EQ(cv::norm(video1.picture.pixels(), expectedPicture(video1, video::ToneCurve::mobius),
                       cv::NORM_INF),
              0);
    // The app's curve is mobius here, yet the picture equals one read with no curve, so the
    // setting does not reach standard range video.
    EXPECT_EQ(cv::norm(sdrPicture, expectedPicture(video2, video::ToneCurve::none), cv::NORM_INF),
              0);

    player.takeOutput();
    // The order "c" steps through, starting after the default mobius. The sixth press goes from
    // none back to mobius, so the wrap-around is covered too.
    for (video::ToneCurve curve :
         {video::ToneCurve::hable, video::ToneCurve::reinhard, video::ToneCurve::clip,
          video::ToneCurve::linear, video::ToneCurve::none, video::ToneCurve::mobius}) {
        player.key('c');
        player.frames();
        const std::string name = video::toneCurveName(curve);
        EXPECT_EQ(player.takeOutput(), "tone mapping: " + name + "\n");
        EXPECT_EQ(player.app().getToneCurve(), curve);
        EXPECT_EQ(cv::norm(video1.picture.pixels(), expectedPicture(video1, curve), cv::NORM_INF),
                  0)
            << name;
        EXPECT_EQ(cv::norm(video2.picture.pixels(), sdrPicture, cv::NORM_INF), 0)
            << name << ": standard range stays as it is";
        EXPECT_NE(
            kit::getWindowTitle().find(curve == video::ToneCurve::none ? "[HDR PQ, not tone mapped]"
                                                                       : "[HDR PQ, " + name + "]"),
            std::string::npos)
            << kit::getWindowTitle();
    }
}

// "f" saves the pictures as shown: tone-mapped, at the frame's own size.
TEST_F(HdrBesideSdr, SavedPicturesAreToneMapped) {
    framepair::VideoChoice choice;
    // Differs from the default mobius, so a save that ignored the chosen curve would not match the
    // reference.
    choice.toneCurve = video::ToneCurve::hable;
    Player player({{"a.mkv", hdr}, {"b.mp4", sdr}}, choice);
    player.frames(2);
    player.takeOutput();
    player.key('f');
    const cv::Mat saved = cv::imread(player.folder() + "/a.mkv-0.png", cv::IMREAD_COLOR);
    ASSERT_FALSE(saved.empty()) << player.takeOutput();
    // ffmpeg makes the reference at 640 x 360, the clip's own size, so saving the smaller picture
    // from the window would not pass.
    const cv::Mat reference = testsupport::ffmpegPicture(
        hdr, 640, 360, testsupport::toneMapChain("hable"), "-filter_threads 1");
    ASSERT_FALSE(reference.empty());
    // Two separate conversions may round differently, so one level per channel is allowed.
    EXPECT_LE(cv::norm(saved, reference, cv::NORM_INF), 1);
}

// The readout gives the light of an HDR pixel beside its code values; a standard range
// video's line has none.
TEST_F(HdrBesideSdr, TheReadoutGivesTheLightLevel) {
    Player player({{"a.mkv", hdr}, {"b.mp4", sdr}});
    player.frames(1);
    player.key('i');
    const framepair::ViewPlaces places = player.app().getViewPlaces();
    // The readout describes the pixel under the mouse, so the pointer is put in the middle of
    // video 1's picture before the lines are read.
    player.loop().mouseMoved(static_cast<int>(places.picture1.x + places.picture1.width / 2),
                             static_cast<int>(places.picture1.y + places.picture1.height / 2));
    player.frames(2);
    const auto& lines = player.app().getViews().readout();
    ASSERT_EQ(lines.size(), 2u);
    int y = -1, cb = -1, cr = -1;
    double nits = -1;
    const char* at = std::strstr(lines[0].c_str(), "| Y");
    ASSERT_NE(at, nullptr) << lines[0];
    // Parsing starts at "| Y", so the text before it may change freely. The count reaches 4 only
    // if "(10 bit)" matches as well, because sscanf stops at the first difference.
    ASSERT_EQ(std::sscanf(at, "| Y %d Cb %d Cr %d (10 bit)  %lf cd/m2", &y, &cb, &cr, &nits), 4)
        << lines[0];
    // The light is worked out again from the code values just printed, so the two halves of the
    // line must agree with each other. The tolerance of 0.5 leaves room for rounding in the
    // printed number.
    video::DecodedSample sample;
    sample.values[0] = y;
    sample.values[1] = cb;
    sample.values[2] = cr;
    sample.bitDepth = 10;
    EXPECT_NEAR(nits, video::lightLevelOf(sample, video::HdrTransfer::pq), 0.5) << lines[0];
    EXPECT_EQ(lines[1].find("cd/m2"), std::string::npos) << lines[1];
}

// Absurd light metadata is said in a line when the file opens, and the picture is sane.
TEST(HdrVideo, AbsurdMetadataIsSaid) {
    testsupport::TempDir clips;
    const std::string hdr = clips.file("absurd.mkv");
    HdrClip clip;
    clip.hlg = false;
    // L(10000000,1) is a peak of 1000 cd/m2. With the MaxCLL of 65535 ignored, that peak is the
    // one the tone mapping has to name below.
    clip.metadata =
        "master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1):"
        "max-cll=65535,400";
    ASSERT_TRUE(testsupport::makeHdrClip(hdr, clip));
    // The same file on both sides: the warning must come for each video under its own number.
    Player player({{"a.mkv", hdr}, {"b.mkv", hdr}});
    player.frames(1);
    const std::string output = player.takeOutput();
    for (const char* line :
         {"video 1: ignored the frame's content light level (MaxCLL) of 65535 cd/m2",
          "video 2: ignored the frame's content light level (MaxCLL) of 65535 cd/m2"})
        EXPECT_NE(output.find(line), std::string::npos) << output;
    EXPECT_NE(output.find("tone mapped for a peak of 1000 cd/m2, the frame's mastering display "
                          "peak"),
              std::string::npos)
        << output;
    // The mean of the green channel. The wide bounds only rule out a picture that came out nearly
    // black or nearly white, as a wrong peak could make it.
    const double mean = cv::mean(player.app().getVideo1().picture.pixels())[1];
    EXPECT_GT(mean, 40);
    EXPECT_LT(mean, 215);
}

TEST(HdrVideo, TonemapOptionNamesTheCurve) {
    // Goes through the program's own list and names, so a curve added there is tested without a
    // change here.
    for (video::ToneCurve curve : video::toneCurves()) {
        const auto parsed =
            framepair::parseOptions({"--tonemap", video::toneCurveName(curve), "a.mkv", "b.mkv"});
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.toneCurve, curve);
    }
    EXPECT_EQ(framepair::parseOptions({"a.mkv", "b.mkv"}).options.toneCurve,
              video::kDefaultToneCurve);
    // The first element spells out its type because the loop deduces the list's type from it; the
    // bare braces after it could not supply one. "Hable" is refused since names must match in
    // case.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--tonemap"},
                                                {"--tonemap", "Hable", "a", "b"},
                                                {"--tonemap", "", "a", "b"}})
        EXPECT_EQ(framepair::parseOptions(bad).error,
                  "--tonemap needs hable, mobius, reinhard, clip, linear or none");
    // The name is written out here, so a new kDefaultToneCurve needs both the usage text and this
    // line changed.
    EXPECT_NE(framepair::usageText().find("default mobius"), std::string::npos);
}

}  // namespace
