// Zoomed far in, each source pixel's values are written in its square; "y" shows one plane
// alone as grey. On the whole player with raw clips made at test time whose samples say
// where they are.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "Player.h"
#include "app/views/Views.h"

namespace {

using apptest::Player;
using framepair::PlaneShown;
using framepair::ViewKind;

/// Raw clips: 160 x 90 4:2:0 whose Y is x and Cb is y (per chroma sample), Cr 100; the
/// same stored as RGB; and a grey 3840 x 2160 one.
struct RawClips {
    testsupport::TempDir dir;
    std::string yuv = dir.file("places_160x90_30.yuv");
    std::string rgb = dir.file("places_160x90_30.rgb");
    std::string large = dir.file("large_3840x2160.gray");
    std::string encoded = dir.file("places.mkv");  ///< the 4:2:0 one, losslessly encoded
    RawClips() {
        make(
            "-f lavfi -i nullsrc=s=160x90:r=30:d=0.1 -vf "
            "format=yuv420p,geq=lum='X':cb='Y':cr='100' "
            "-f rawvideo -pix_fmt yuv420p " +
            testsupport::shellQuote(yuv));
        make("-f rawvideo -pix_fmt yuv420p -s 160x90 -i " + testsupport::shellQuote(yuv) +
             " -f rawvideo -pix_fmt rgb24 " + testsupport::shellQuote(rgb));
        make("-f rawvideo -pix_fmt yuv420p -s 160x90 -i " + testsupport::shellQuote(yuv) +
             " -c:v ffv1 " + testsupport::shellQuote(encoded));
        make("-f lavfi -i color=c=0x808080:s=3840x2160:r=30:d=0.07 -f rawvideo -pix_fmt gray " +
             testsupport::shellQuote(large));
    }
    static void make(const std::string& options) {
        if (!testsupport::runFfmpeg(options)) ADD_FAILURE() << "cannot make " << options;
    }
};

const RawClips& rawClips() {
    static RawClips clips;
    return clips;
}

framepair::VideoChoice zoomedBy(double zoom, ViewKind view = ViewKind::side) {
    framepair::VideoChoice choice;
    choice.views.view = view;
    choice.views.zoom = zoom;
    return choice;
}

/// The window rectangle of source pixel (x, y) of a picture `columns` x `rows` drawn
/// in `rect` at the player's zoom.
kit::Rectangle squareOf(Player& player, const kit::Rectangle& rect, int x, int y, int columns,
                        int rows) {
    const framepair::PictureRegion region = player.app().getViews().zoom().visible();
    const float width = static_cast<float>(rect.width / (region.width * columns));
    const float height = static_cast<float>(rect.height / (region.height * rows));
    return {static_cast<float>(rect.x + (static_cast<double>(x) / columns - region.x) /
                                            region.width * rect.width),
            static_cast<float>(rect.y + (static_cast<double>(y) / rows - region.y) / region.height *
                                            rect.height),
            width, height};
}

/// The texts drawn inside `square`, top to bottom.
std::vector<kit::DrawCall> textsIn(const Player& player, const kit::Rectangle& square) {
    std::vector<kit::DrawCall> inside;
    for (const kit::DrawCall& call : player.textCalls())
        if (call.x >= square.x && call.x < square.x + square.width && call.y > square.y &&
            call.y <= square.y + square.height)
            inside.push_back(call);
    return inside;
}

std::vector<std::string> stringsOf(const std::vector<kit::DrawCall>& calls) {
    std::vector<std::string> out;
    for (const kit::DrawCall& call : calls) out.push_back(call.text);
    return out;
}

/// The pixel (BGR) of the image drawn at `rect`'s corner under window pixel (x, y).
cv::Vec3b drawnPixel(const Player& player, const kit::Rectangle& rect, float x, float y) {
    const kit::DrawCall* call = player.imageDrawnAt(rect.x, rect.y);
    if (!call || !call->image) {
        ADD_FAILURE() << "nothing drawn at " << rect.x << "," << rect.y;
        return {};
    }
    const cv::Mat& pixels = call->image->pixels();
    const int column = static_cast<int>((x - rect.x) / rect.width * pixels.cols);
    const int row = static_cast<int>((y - rect.y) / rect.height * pixels.rows);
    const uchar* at = pixels.ptr(row) + column * pixels.elemSize();
    return {at[0], at[1], at[2]};
}

// At zoom 16 a pixel of 160 x 90 is about 57 window pixels wide: the centre pixel (80, 45)
// says its Y, Cb and Cr in video 1 and its R, G, B in the RGB file of video 2, in black or
// white against the pixel drawn. Not zoomed so far, nothing is written.
TEST(PixelValues, ZoomedFarInEachPixelSaysItsValuesInItsSquare) {
    Player player({{"a_160x90_30.yuv", rawClips().yuv}, {"b_160x90_30.rgb", rawClips().rgb}},
                  zoomedBy(16));
    player.frames(2);
    const framepair::ViewPlaces& places = player.app().getViewPlaces();
    const kit::Rectangle square1 = squareOf(player, places.picture1, 80, 45, 160, 90);
    ASSERT_GE(square1.width, 32);
    const std::vector<kit::DrawCall> values1 = textsIn(player, square1);
    EXPECT_EQ(stringsOf(values1), (std::vector<std::string>{"Y 80", "Cb 22", "Cr 100"}));

    const kit::Rectangle square2 = squareOf(player, places.picture2, 80, 45, 160, 90);
    const std::vector<kit::DrawCall> values2 = textsIn(player, square2);
    ASSERT_EQ(values2.size(), 3u);
    EXPECT_EQ(values2[0].text.rfind("R ", 0), 0u) << values2[0].text;
    EXPECT_EQ(values2[1].text.rfind("G ", 0), 0u);
    EXPECT_EQ(values2[2].text.rfind("B ", 0), 0u);

    // Legible on the pixel: white on a dark one, black on a light one.
    for (const auto& [values, rect, square] : {std::tuple{&values1, places.picture1, square1},
                                               std::tuple{&values2, places.picture2, square2}}) {
        const cv::Vec3b pixel =
            drawnPixel(player, rect, square.x + square.width / 2, square.y + square.height / 2);
        const bool dark = 0.114 * pixel[0] + 0.587 * pixel[1] + 0.299 * pixel[2] < 128;
        for (const kit::DrawCall& call : *values)
            EXPECT_EQ(call.color.r, dark ? 255 : 0) << call.text;
    }

    // Only the squares in view are written: three lines each.
    const double inView =
        (places.picture1.width / square1.width + 1) * (places.picture1.height / square1.height + 1);
    for (const kit::Rectangle& rect : {places.picture1, places.picture2}) {
        EXPECT_LE(textsIn(player, rect).size(), 3 * inView);
        EXPECT_GE(textsIn(player, rect).size(), 3 * 9u);
    }

    // Any video says its decoded values, not raw files alone.
    Player encoded({{"a.mkv", rawClips().encoded}, {"b.mkv", rawClips().encoded}}, zoomedBy(16));
    encoded.frames(2);
    EXPECT_EQ(stringsOf(textsIn(encoded, squareOf(encoded, places.picture1, 80, 45, 160, 90))),
              (std::vector<std::string>{"Y 80", "Cb 22", "Cr 100"}));

    Player less({{"a_160x90_30.yuv", rawClips().yuv}, {"b_160x90_30.rgb", rawClips().rgb}},
                zoomedBy(4));
    less.frames(2);
    for (const kit::Rectangle& rect : {places.picture1, places.picture2})
        EXPECT_TRUE(textsIn(less, rect).empty()) << "pixels of 14 window pixels are left unwritten";
}

// The zoom's limit grows with the picture: a 4K picture in its place reaches 32 window
// pixels a source pixel (about 220x), and then says its values.
TEST(PixelValues, TheZoomReachesValuesOnAFourKPicture) {
    Player player({{"a_3840x2160.gray", rawClips().large}, {"b_3840x2160.gray", rawClips().large}});
    player.frames(2);
    const framepair::ViewPlaces& places = player.app().getViewPlaces();
    const int x = static_cast<int>(places.picture1.x + places.picture1.width / 2);
    const int y = static_cast<int>(places.picture1.y + places.picture1.height / 2);
    player.loop().mouseScrolled(x, y, 40);
    player.frames(1);
    const double factor = player.app().getViews().zoom().factor();
    EXPECT_GE(factor * places.picture1.width / 3840, 32) << "zoom " << factor;
    const std::vector<std::string> texts = stringsOf(textsIn(player, places.picture1));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Y 128") << "a grey picture has Y alone";
}

// "y": Y alone, Cb alone, Cr alone, the picture again. Each plane is grey with its own
// values, at its own resolution (Cb and Cr of 4:2:0 are 80 x 45), and the readout and the
// values written follow it.
TEST(PixelValues, YShowsEachPlaneAloneAsGreyAndTheReadoutFollows) {
    Player player({{"a_160x90_30.yuv", rawClips().yuv}, {"b_160x90_30.yuv", rawClips().yuv}});
    player.frames(2);
    player.key('i');
    const framepair::ViewPlaces& places = player.app().getViewPlaces();
    const kit::Rectangle& rect = places.picture1;
    // Source pixel (57, 33), chroma sample (28, 16).
    const float x = rect.x + 57.5f * rect.width / 160, y = rect.y + 33.5f * rect.height / 90;
    player.loop().mouseMoved(static_cast<int>(x), static_cast<int>(y));
    struct Step {
        PlaneShown plane;
        int grey;  // -1: not grey
        std::string readout;
    } steps[] = {
        {PlaneShown::first, 57, "video 1  x 57  y 33  Y 57"},
        {PlaneShown::second, 16, "video 1  x 28  y 16  Cb 16"},
        {PlaneShown::third, 100, "video 1  x 28  y 16  Cr 100"},
        {PlaneShown::picture, -1, "video 1  x 57  y 33"},
    };
    for (const Step& step : steps) {
        player.key('y');
        player.frames(2);
        EXPECT_EQ(player.app().getViews().plane(), step.plane);
        const cv::Vec3b pixel = drawnPixel(player, rect, x, y);
        if (step.grey >= 0) {
            EXPECT_EQ(pixel, cv::Vec3b(step.grey, step.grey, step.grey)) << step.readout;
        } else {
            EXPECT_FALSE(pixel[0] == pixel[1] && pixel[1] == pixel[2]) << "in colour again";
        }
        const auto& readout = player.app().getViews().readout();
        ASSERT_EQ(readout.size(), 2u);
        EXPECT_EQ(readout[0].rfind(step.readout, 0), 0u) << readout[0];
    }

    // Cb alone, zoomed: each chroma sample's square says its one value; the difference of
    // two equal planes is black.
    player.key('y');
    player.key('y');
    player.key('i');
    player.loop().mouseScrolled(static_cast<int>(x), static_cast<int>(y), 14);  // zoom 128
    player.frames(2);
    const kit::Rectangle square = squareOf(player, rect, 28, 16, 80, 45);
    EXPECT_EQ(stringsOf(textsIn(player, square)), std::vector<std::string>{"Cb 16"});
    player.key('v');
    player.key('v');
    player.frames(2);
    ASSERT_EQ(player.app().getViews().kind(), ViewKind::difference);
    EXPECT_EQ(
        drawnPixel(player, places.difference, places.difference.x + places.difference.width / 2,
                   places.difference.y + places.difference.height / 2),
        cv::Vec3b(0, 0, 0));
}

// An RGB file's planes are R, G and B.
TEST(PixelValues, AnRgbFilesPlanesAreRedGreenAndBlue) {
    Player player({{"a_160x90_30.rgb", rawClips().rgb}, {"b_160x90_30.rgb", rawClips().rgb}});
    player.frames(2);
    player.key('i');
    const kit::Rectangle& rect = player.app().getViewPlaces().picture1;
    player.loop().mouseMoved(static_cast<int>(rect.x + rect.width / 2),
                             static_cast<int>(rect.y + rect.height / 2));
    for (const char* name : {"  R ", "  G ", "  B "}) {
        player.key('y');
        player.frames(2);
        const auto& readout = player.app().getViews().readout();
        ASSERT_FALSE(readout.empty());
        EXPECT_NE(readout[0].find(name), std::string::npos) << readout[0];
    }
}

}  // namespace
