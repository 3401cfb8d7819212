// The zoom both pictures share, and the pictures the views are made of.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "app/views/PictureParts.h"
#include "app/views/Zoom.h"

namespace {

using framepair::PictureRegion;
using framepair::Zoom;

// The point of the picture under a point of the rectangle.
cv::Point2d under(const Zoom& zoom, double u, double v) {
    cv::Point2d at;
    zoom.pictureAt(u, v, at.x, at.y);
    return at;
}

TEST(Zoom, TheWheelKeepsThePointUnderThePointerWhereItIs) {
    const struct {
        double u, v;
        int steps;
    } cases[] = {
        {0.5, 0.5, 4}, {0.25, 0.75, 2}, {0.9, 0.1, 6}, {0.3, 0.6, 12}, {0.5, 0.5, 1},
    };
    for (const auto& c : cases) {
        Zoom zoom;
        const cv::Point2d before = under(zoom, c.u, c.v);
        zoom.scroll(c.u, c.v, c.steps);
        const cv::Point2d after = under(zoom, c.u, c.v);
        EXPECT_NEAR(after.x, before.x, 1e-9) << c.u << "," << c.v << " by " << c.steps;
        EXPECT_NEAR(after.y, before.y, 1e-9) << c.u << "," << c.v << " by " << c.steps;
        EXPECT_NEAR(zoom.factor(), std::pow(Zoom::stepFactor, c.steps), 1e-9);
    }
}

TEST(Zoom, StaysWithinItsLimitsAndThePicture) {
    Zoom zoom;
    zoom.scroll(0.5, 0.5, -3);
    EXPECT_EQ(zoom.factor(), 1) << "no smaller than the picture";
    zoom.scroll(0.5, 0.5, 100);
    EXPECT_EQ(zoom.factor(), Zoom::maximum);

    // Zooming out near a corner and panning far away never shows past the edge.
    zoom.scroll(0.99, 0.99, -4);
    zoom.panBy(100, -100);
    const PictureRegion shown = zoom.visible();
    EXPECT_GE(shown.x, 0);
    EXPECT_LE(shown.y + shown.height, 1 + 1e-12);
    EXPECT_NEAR(shown.x, 0, 1e-12) << "dragged right: the left edge shows";
    EXPECT_NEAR(shown.y + shown.height, 1, 1e-12) << "dragged up: the bottom edge shows";

    zoom.reset();
    EXPECT_FALSE(zoom.zoomed());
    EXPECT_EQ(zoom.visible().width, 1);
}

TEST(Zoom, SharpSquaresStartAtFourExactly) {
    Zoom zoom;
    zoom.scroll(0.5, 0.5, 3);
    EXPECT_FALSE(zoom.sharp());
    zoom.scroll(0.5, 0.5, 1);
    EXPECT_EQ(zoom.factor(), 4) << "four steps of the wheel are a factor of 4, not 3.9999";
    EXPECT_TRUE(zoom.sharp());
}

TEST(Zoom, APanMovesThePictureWithThePointer) {
    Zoom zoom;
    zoom.zoomAbout(0.5, 0.5, 4);
    const cv::Point2d before = under(zoom, 0.5, 0.5);
    // Dragged a quarter of the rectangle right: what was left of the centre is there now.
    zoom.panBy(0.25, 0);
    EXPECT_NEAR(under(zoom, 0.75, 0.5).x, before.x, 1e-12);
    EXPECT_NEAR(under(zoom, 0.75, 0.5).y, before.y, 1e-12);
}

// A picture whose pixel (x, y) is (x, y, 7) in its three channels.
cv::Mat coordinates(int width, int height) {
    cv::Mat picture(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.at<cv::Vec3b>(y, x) = cv::Vec3b(x, y, 7);
    return picture;
}

TEST(PictureParts, SharpZoomDrawsEverySourcePixelAsASquare) {
    const cv::Mat frame = coordinates(64, 32);
    // A quarter of the picture's width and height, from (16, 8), shown 8 times larger.
    const PictureRegion region{0.25, 0.25, 0.25, 0.25};
    cv::Mat out;
    framepair::regionPicture(frame, region, cv::Size(128, 64), true, out);
    ASSERT_EQ(out.size(), cv::Size(128, 64));
    for (int y = 0; y < out.rows; ++y)
        for (int x = 0; x < out.cols; ++x)
            ASSERT_EQ(out.at<cv::Vec3b>(y, x), cv::Vec3b(16 + x / 8, 8 + y / 8, 7))
                << "output pixel " << x << "," << y;
}

TEST(PictureParts, SmoothZoomShowsTheSameRegion) {
    // Enlarged smoothly and shrunk by averaging, the region's middle shows the
    // source pixel there; the pictures' edges hold its edges.
    const cv::Mat frame = coordinates(200, 100);
    const struct {
        PictureRegion region;
        cv::Size size;
    } cases[] = {
        {{0.5, 0.5, 0.5, 0.5}, {300, 150}},  // 100 x 50 enlarged three times
        {{0, 0, 1, 1}, {100, 50}},           // the whole picture halved
        {{0.25, 0, 0.5, 0.5}, {50, 25}},     // a part of it halved
    };
    for (const auto& c : cases) {
        cv::Mat out;
        framepair::regionPicture(frame, c.region, c.size, false, out);
        ASSERT_EQ(out.size(), c.size);
        const cv::Vec3b middle = out.at<cv::Vec3b>(c.size.height / 2, c.size.width / 2);
        const double expectX = (c.region.x + c.region.width / 2) * frame.cols;
        const double expectY = (c.region.y + c.region.height / 2) * frame.rows;
        EXPECT_NEAR(middle[0], expectX, 1.5) << c.size;
        EXPECT_NEAR(middle[1], expectY, 1.5) << c.size;
        const cv::Vec3b first = out.at<cv::Vec3b>(0, 0);
        EXPECT_NEAR(first[0], c.region.x * frame.cols, 1.5) << c.size;
        EXPECT_NEAR(first[1], c.region.y * frame.rows, 1.5) << c.size;
    }
}

TEST(PictureParts, DifferenceIsBlackWhereThePicturesAgreeAndAmplifiedWhereNot) {
    cv::Mat first(40, 60, CV_8UC3, cv::Scalar(100, 50, 200));
    cv::Mat second = first.clone();
    second(cv::Rect(10, 5, 8, 6)).setTo(cv::Scalar(103, 40, 250));  // +3, -10, +50
    cv::Mat out;
    framepair::differencePicture(first, second, 4, out);
    ASSERT_EQ(out.size(), first.size());
    cv::Mat outside = out.clone();
    outside(cv::Rect(10, 5, 8, 6)).setTo(cv::Scalar(0, 0, 0));
    EXPECT_EQ(cv::countNonZero(outside.reshape(1)), 0) << "black where the two agree";
    EXPECT_EQ(out.at<cv::Vec3b>(7, 12), cv::Vec3b(12, 40, 200)) << "|difference| times 4";
    framepair::differencePicture(first, second, 64, out);
    EXPECT_EQ(out.at<cv::Vec3b>(7, 12), cv::Vec3b(192, 255, 255)) << "at most 255";

    // A second picture of another size is compared at the first's size.
    cv::Mat smaller(20, 30, CV_8UC3, cv::Scalar(100, 50, 200));
    framepair::differencePicture(first, smaller, 4, out);
    ASSERT_EQ(out.size(), first.size());
    EXPECT_EQ(cv::countNonZero(out.reshape(1)), 0);
}

TEST(PictureParts, WipeShowsTheFirstLeftOfTheDividerAndTheSecondFromIt) {
    const cv::Mat first(30, 50, CV_8UC4, cv::Scalar(10, 20, 30, 0));
    const cv::Mat second(30, 50, CV_8UC4, cv::Scalar(200, 210, 220, 0));
    for (int divider : {0, 1, 17, 49, 50}) {
        cv::Mat out;
        framepair::wipePicture(first, second, divider, out);
        ASSERT_EQ(out.size(), first.size());
        for (int x = 0; x < out.cols; ++x)
            ASSERT_EQ(out.at<cv::Vec4b>(15, x), (x < divider ? first : second).at<cv::Vec4b>(15, x))
                << "column " << x << " with the divider at " << divider;
    }
}

}  // namespace
