// The views of the pictures on the whole player: the wipe, the difference, zoom
// and pan by the wheel and the option, and the pixel readout, checked by the
// pixels drawn from clips made at test time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "Player.h"
#include "app/views/Views.h"
#include "kit/AppEvents.h"

namespace {

using apptest::Player;
using framepair::ViewKind;
using framepair::ViewStart;

/// Clips made once for the test program, losslessly (ffv1), so pictures that
/// agree agree to the bit.
struct ViewClips {
    testsupport::TempDir dir;
    std::string plain, square;   ///< 320 x 180 grey; the same with a light 40 x 40 square
    std::string coded;           ///< 1140 x 640 RGB whose pixels carry their own place
    std::string yuv444, yuv420;  ///< 160 x 90: Y is x, Cb is y (per chroma sample), Cr 100

    ViewClips() {
        const std::string grey = "-f lavfi -i color=c=0x607080:s=320x180:r=30:d=0.1 ";
        make(plain = dir.file("plain.mkv"), grey + "-vf format=yuv444p -c:v ffv1 -pix_fmt yuv444p");
        make(square = dir.file("square.mkv"),
             grey +
                 "-vf format=yuv444p,drawbox=x=120:y=60:w=40:h=40:color=0xF0F0F0:t=fill -c:v ffv1 "
                 "-pix_fmt yuv444p");
        make(coded = dir.file("coded.mkv"),
             "-f lavfi -i nullsrc=s=1140x640:r=30:d=0.1 -vf "
             "\"format=gbrp,geq=r='mod(X,256)':g='mod(Y,256)':b='trunc(X/256)*16+trunc(Y/256)'\" "
             "-c:v ffv1 -pix_fmt gbrp");
        for (auto [path, format] :
             {std::make_pair(&yuv444, "yuv444p"), std::make_pair(&yuv420, "yuv420p")})
            make(*path = dir.file(std::string(format) + ".mkv"),
                 std::string("-f lavfi -i nullsrc=s=160x90:r=30:d=0.1 -vf format=") + format +
                     ",geq=lum='X':cb='Y':cr='100' -c:v ffv1 -pix_fmt " + format);
    }
    static void make(const std::string& path, const std::string& options) {
        if (!testsupport::runFfmpeg(options + " " + testsupport::shellQuote(path)))
            ADD_FAILURE() << "cannot make " << path;
    }
};

const ViewClips& viewClips() {
    static ViewClips clips;
    return clips;
}

framepair::VideoChoice choiceOf(ViewStart views,
                                std::optional<std::pair<int, int>> startFrames = {}) {
    framepair::VideoChoice choice;
    choice.startFrames = startFrames;
    choice.views = views;
    return choice;
}

/// The pixel (BGR) of the picture drawn in `rect` that covers window pixel (x, y).
cv::Vec3b drawnPixel(const Player& player, const kit::Rectangle& rect, int x, int y) {
    const cv::Mat pixels = player.pictureShownAt(rect);
    if (pixels.empty()) {
        ADD_FAILURE() << "nothing drawn at " << rect.x << "," << rect.y;
        return {};
    }
    const int column = static_cast<int>((x + 0.5 - rect.x) / rect.width * pixels.cols);
    const int row = static_cast<int>((y + 0.5 - rect.y) / rect.height * pixels.rows);
    const uchar* at = pixels.ptr(row) + column * pixels.elemSize();
    return {at[0], at[1], at[2]};
}

/// The source pixel a pixel of the coded clip shows.
cv::Point codedPlace(cv::Vec3b bgr) {
    return {bgr[2] + 256 * (bgr[0] / 16), bgr[1] + 256 * (bgr[0] % 16)};
}

/// The source pixel the zoom puts under window pixel (x, y) of a picture `size` pixels large.
cv::Point expectedPlace(Player& player, const kit::Rectangle& rect, int x, int y, cv::Size size) {
    double px = 0, py = 0;
    player.app().getViews().zoom().pictureAt((x + 0.5 - rect.x) / rect.width,
                                             (y + 0.5 - rect.y) / rect.height, px, py);
    return {static_cast<int>(px * size.width), static_cast<int>(py * size.height)};
}

TEST(Views, DifferenceIsBlackExceptWhereTheVideosDifferAndItsGainFollowsTheKeys) {
    Player player({{"a.mkv", viewClips().plain}, {"b.mkv", viewClips().square}},
                  choiceOf({ViewKind::difference}));
    player.frames(2);
    const framepair::ViewPlaces& places = player.app().getViewPlaces();
    // What the screen shows there, whether the renderer or the view made the difference.
    const cv::Mat difference = player.pictureShownAt(places.difference);
    ASSERT_FALSE(difference.empty());
    // The square, 120..160 × 60..100 of 320 × 180, where the picture shows it.
    const double scale = difference.cols / 320.0;
    const cv::Rect square(static_cast<int>(120 * scale), static_cast<int>(60 * scale),
                          static_cast<int>(40 * scale), static_cast<int>(40 * scale));
    cv::Mat outside = difference.clone();
    // Resampling smears the square's edge over a pixel or two.
    outside(square + cv::Point(-3, -3) + cv::Size(6, 6)).setTo(cv::Scalar::all(0));
    std::vector<cv::Mat> channels;
    cv::split(outside, channels);
    for (int c = 0; c < 3; ++c) {
        cv::Mat where;
        cv::findNonZero(channels[c], where);
        EXPECT_EQ(cv::countNonZero(channels[c]), 0)
            << "channel " << c << " not black outside the square " << square << ": "
            << cv::boundingRect(where);
    }
    const cv::Rect core(square.x + 4, square.y + 4, square.width - 8, square.height - 8);
    const cv::Scalar inside = cv::mean(difference(core));
    for (int c = 0; c < 3; ++c) EXPECT_GE(inside[c], 250) << "(240 - 112) × 4, saturated";

    // Video 1 is shown beside it as it is.
    EXPECT_EQ(drawnPixel(player, places.picture1, 25, 25),
              drawnPixel(player, places.picture1, static_cast<int>(places.picture1.x + 250),
                         static_cast<int>(places.picture1.y + 140)))
        << "video 1 shows no square";

    // "[" halves the gain to 2 and then to 1: the difference itself, about 240 - 112.
    const cv::Point middle(static_cast<int>(places.difference.x + 140 * scale),
                           static_cast<int>(places.difference.y + 80 * scale));
    for (const auto& [key, gain] : {std::make_pair('[', 2), std::make_pair('[', 1),
                                    std::make_pair('[', 1), std::make_pair(']', 2)}) {
        player.key(key);
        player.frames(1);
        EXPECT_EQ(player.app().getViews().gain(), gain);
        const cv::Vec3b shown = drawnPixel(player, places.difference, middle.x, middle.y);
        // |240 - 128|, |240 - 112|, |240 - 96| in blue, green and red, times the gain.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(shown[c], std::min(255, gain * (112 + 16 * c)), 3 * gain)
                << "channel " << c << " at gain " << gain;
    }
}

TEST(Views, WipeShowsVideoOneLeftOfTheDividerAndVideoTwoRightOfIt) {
    // Video 1 at frame 10, video 2 at frame 60: each picture's barcode says which it is.
    const auto frames = std::make_pair(10, 60);
    for (const auto& [fraction, barcode] : {std::make_pair(1.0, 10), std::make_pair(0.0, 60)}) {
        Player player(
            {{"a.mp4", apptest::clips().frames100}, {"b.mp4", apptest::clips().frames150}},
            choiceOf({ViewKind::wipe, fraction}, frames));
        player.frames(2);
        const kit::Rectangle& wipe = player.app().getViewPlaces().wipe;
        const kit::DrawCall* call = player.imageDrawnAt(wipe.x, wipe.y);
        ASSERT_TRUE(call && call->image) << "--wipe " << fraction;
        EXPECT_EQ(testsupport::readBarcode(call->image->pixels()), barcode)
            << "--wipe " << fraction;
    }

    // With the divider in between, each side's columns are that video's own.
    Player player({{"a.mp4", apptest::clips().frames100}, {"b.mp4", apptest::clips().frames150}},
                  choiceOf({ViewKind::wipe, 1.0}, frames));
    player.frames(2);
    const kit::Rectangle wipe = player.app().getViewPlaces().wipe;
    const cv::Mat video1 = player.imageDrawnAt(wipe.x, wipe.y)->image->pixels().clone();
    player.loop().mouseMoved(static_cast<int>(wipe.x), static_cast<int>(wipe.y + 5));
    player.frames(1);
    const cv::Mat video2 = player.imageDrawnAt(wipe.x, wipe.y)->image->pixels().clone();
    ASSERT_EQ(testsupport::readBarcode(video2), 60) << "the pointer at the left edge";

    const int pointerX = static_cast<int>(wipe.x + wipe.width * 0.3);
    player.loop().mouseMoved(pointerX, static_cast<int>(wipe.y + 5));
    player.frames(1);
    // The pointer leaves the picture: the divider stays.
    player.loop().mouseMoved(pointerX, static_cast<int>(wipe.y + wipe.height + 30));
    player.frames(1);
    EXPECT_NEAR(player.app().getViews().wipeFraction(), 0.3, 1.0 / wipe.width);
    const cv::Mat both = player.imageDrawnAt(wipe.x, wipe.y)->image->pixels();
    const int divider = pointerX - static_cast<int>(wipe.x);
    const cv::Rect left(0, 0, divider, both.rows),
        right(divider, 0, both.cols - divider, both.rows);
    EXPECT_EQ(cv::norm(both(left), video1(left), cv::NORM_INF), 0) << "video 1 left of the divider";
    EXPECT_EQ(cv::norm(both(right), video2(right), cv::NORM_INF), 0) << "video 2 right of it";
}

TEST(Views, TheWheelZoomsBothPicturesAboutThePointUnderThePointer) {
    Player player({{"a.mkv", viewClips().coded}, {"b.mkv", viewClips().coded}});
    player.frames(2);
    const framepair::ViewPlaces places = player.app().getViewPlaces();
    const cv::Size size(1140, 640);
    const int pointerX = static_cast<int>(places.picture1.x + places.picture1.width * 0.3);
    const int pointerY = static_cast<int>(places.picture1.y + places.picture1.height * 0.6);
    const cv::Point before = expectedPlace(player, places.picture1, pointerX, pointerY, size);

    player.loop().mouseScrolled(pointerX, pointerY, 6);  // √2⁶ = 8
    player.frames(2);
    ASSERT_EQ(player.app().getViews().zoom().factor(), 8);
    const cv::Point under = codedPlace(drawnPixel(player, places.picture1, pointerX, pointerY));
    EXPECT_NEAR(under.x, before.x, 1) << "the point under the pointer stays there";
    EXPECT_NEAR(under.y, before.y, 1);

    // The same source pixel under the same point of both pictures, wherever the point is,
    // and that is the full frame's pixel: each of the 1140 columns 4 window pixels wide
    // (570 window pixels show 1140 / 8 source pixels).
    const float offsetX = places.picture2.x - places.picture1.x;
    int changes = 0;
    cv::Point last(-1, -1);
    for (int x = pointerX - 40; x < pointerX + 40; ++x) {
        const cv::Point in1 = codedPlace(drawnPixel(player, places.picture1, x, pointerY));
        const cv::Point in2 = codedPlace(
            drawnPixel(player, places.picture2, static_cast<int>(x + offsetX), pointerY));
        ASSERT_EQ(in1, in2) << "window column " << x;
        const cv::Point expected = expectedPlace(player, places.picture1, x, pointerY, size);
        EXPECT_NEAR(in1.x, expected.x, 1) << "window column " << x;
        EXPECT_NEAR(in1.y, expected.y, 1) << "window column " << x;
        if (last.x >= 0 && in1.x != last.x) {
            EXPECT_EQ(in1.x, last.x + 1) << "the next source column, none left out";
            ++changes;
        }
        last = in1;
    }
    EXPECT_NEAR(changes, 80 / 4, 1) << "four window pixels per source pixel";

    // A right-button drag pans both; "r" resets.
    player.loop().mousePressed(pointerX, pointerY, kit::mouseButtonRight);
    player.loop().mouseDragged(pointerX + 40, pointerY);
    player.loop().mouseReleased(pointerX + 40, pointerY, kit::mouseButtonRight);
    player.frames(1);
    const cv::Point dragged = codedPlace(
        drawnPixel(player, places.picture2, static_cast<int>(pointerX + 40 + offsetX), pointerY));
    EXPECT_NEAR(dragged.x, under.x, 1)
        << "what was under the pointer moved with it, in video 2 too";
    player.key('r');
    player.frames(1);
    EXPECT_FALSE(player.app().getViews().zoom().zoomed());
    EXPECT_NE(player.imageDrawnAt(places.picture1.x, places.picture1.y), nullptr);
}

TEST(Views, TheZoomOptionStartsZoomedAboutTheCentreInEveryView) {
    for (ViewKind view : {ViewKind::side, ViewKind::wipe, ViewKind::difference}) {
        Player player({{"a.mkv", viewClips().coded}, {"b.mkv", viewClips().coded}},
                      choiceOf({view, 0.5, 8}));
        player.frames(2);
        const framepair::ViewPlaces& places = player.app().getViewPlaces();
        const kit::Rectangle& rect = view == ViewKind::wipe ? places.wipe : places.picture1;
        const cv::Point centre =
            codedPlace(drawnPixel(player, rect, static_cast<int>(rect.x + rect.width / 2 - 1),
                                  static_cast<int>(rect.y + rect.height / 2 - 1)));
        EXPECT_NEAR(centre.x, 570, 2) << framepair::viewName(view);
        EXPECT_NEAR(centre.y, 320, 2) << framepair::viewName(view);
    }
}

/// Reads "video N  x X  y Y  R r G g B b  | Y y Cb cb Cr cr" from the readout.
struct ReadoutLine {
    int video = 0, x = -1, y = -1, r = -1, g = -1, b = -1, luma = -1, cb = -1, cr = -1;
};
ReadoutLine parse(const std::string& line) {
    ReadoutLine out;
    std::sscanf(line.c_str(), "video %d  x %d  y %d  R %d G %d B %d  | Y %d Cb %d Cr %d",
                &out.video, &out.x, &out.y, &out.r, &out.g, &out.b, &out.luma, &out.cb, &out.cr);
    return out;
}

TEST(Views, TheReadoutShowsTheDecodedValuesUnderThePointerAndFollowsTheZoom) {
    for (const auto& [clip, chromaShift] :
         {std::make_pair(viewClips().yuv444, 0), std::make_pair(viewClips().yuv420, 1)}) {
        Player player({{"a.mkv", clip}, {"b.mkv", clip}});
        player.frames(1);
        player.key('i');
        const framepair::ViewPlaces places = player.app().getViewPlaces();
        // Source pixel (57, 33) of 160 × 90, in video 2's picture.
        const float perPixel = places.picture2.width / 160;
        const int x = static_cast<int>(places.picture2.x + 57.5 * perPixel);
        const int y = static_cast<int>(places.picture2.y + 33.5 * perPixel);
        player.loop().mouseMoved(x, y);
        player.frames(2);
        const auto& lines = player.app().getViews().readout();
        ASSERT_EQ(lines.size(), 2u) << clip;
        const cv::Mat reference = testsupport::ffmpegPicture(clip, 160, 90);
        ASSERT_FALSE(reference.empty());
        const cv::Vec3b rgb = reference.at<cv::Vec3b>(33, 57);
        for (int video : {1, 2}) {
            const ReadoutLine read = parse(lines[static_cast<size_t>(video - 1)]);
            EXPECT_EQ(read.video, video) << lines[static_cast<size_t>(video - 1)];
            EXPECT_EQ(read.x, 57);
            EXPECT_EQ(read.y, 33);
            EXPECT_EQ(read.luma, 57) << "Y is the decoded frame's own";
            EXPECT_EQ(read.cb, 33 >> chromaShift) << "Cb of the chroma sample covering the pixel";
            EXPECT_EQ(read.cr, 100);
            EXPECT_NEAR(read.r, rgb[2], 3) << "as ffmpeg converts the same pixel";
            EXPECT_NEAR(read.g, rgb[1], 3);
            EXPECT_NEAR(read.b, rgb[0], 3);
        }

        // Zoomed about the pointer, the same pixel stays under it; 2 source pixels to the
        // right at zoom 8 are 16 of zoom 1's window pixels further.
        player.loop().mouseScrolled(x, y, 6);
        player.frames(1);
        EXPECT_EQ(parse(player.app().getViews().readout()[0]).x, 57);
        player.loop().mouseMoved(static_cast<int>(x + 2 * 8 * perPixel), y);
        player.frames(1);
        EXPECT_EQ(parse(player.app().getViews().readout()[0]).x, 59);

        // Off the pictures: nothing to read; "i" again: off.
        player.loop().mouseMoved(5,
                                 static_cast<int>(places.picture1.y + places.picture1.height + 40));
        player.frames(1);
        EXPECT_TRUE(player.app().getViews().readout().empty());
        player.key('i');
        player.loop().mouseMoved(x, y);
        player.frames(1);
        EXPECT_TRUE(player.app().getViews().readout().empty());
    }
}

TEST(Views, VCyclesTheViewsAndTheSideViewAtZoomOneDrawsTheLanesPicturesAsBefore) {
    Player player({{"a.mp4", apptest::clips().frames100}, {"b.mp4", apptest::clips().frames150}});
    player.frames(1);
    const framepair::ComparisonApp& app = player.app();
    for (ViewKind expected : {ViewKind::wipe, ViewKind::difference, ViewKind::side}) {
        player.key('v');
        player.frames(1);
        EXPECT_EQ(app.getViews().kind(), expected);
    }
    // Back at the side view, the lanes' own pictures are what is drawn.
    const kit::DrawCall* call =
        player.imageDrawnAt(app.getVideo1().placed.x, app.getVideo1().placed.y);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->image, &app.getVideo1().picture);
    EXPECT_EQ(player.shown(1), 0);
    EXPECT_EQ(player.shown(2), 0);
}

}  // namespace
