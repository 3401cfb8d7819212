#include "Clips.h"
#include "video/VideoSource.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

using testsupport::makeBarcodeClip;
using testsupport::readBarcode;
using testsupport::TempDir;

namespace {

// The colour converter writes whole blocks of pixels and runs past the end of
// the picture for widths that are not a multiple of its block. A picture without
// room after it had the heap behind it overwritten (seen as a crash several
// frames later), so every picture comes with spare bytes after its last row.
TEST(Conversion, PicturesOfAnyWidthAreWholeRowsWithRoomAfterThem) {
    TempDir folder;
    for (int width : {120, 98, 34})
        for (video::PixelLayout layout : {video::PixelLayout::bgr, video::PixelLayout::bgrx}) {
            const std::string clip = folder.file("w" + std::to_string(width) + ".mp4");
            if (layout == video::PixelLayout::bgr) {
                ASSERT_TRUE(makeBarcodeClip(clip, 6, width, 90));
            }
            video::VideoSource source;
            ASSERT_TRUE(source.open(clip));
            source.setPixelLayout(layout);
            cv::Mat picture;
            const uchar* firstBuffer = nullptr;
            for (int frame = 0; frame < 6; ++frame) {
                ASSERT_TRUE(source.read(picture)) << width << " frame " << frame;
                EXPECT_EQ(picture.cols, width);
                EXPECT_EQ(picture.type(), layout == video::PixelLayout::bgr ? CV_8UC3 : CV_8UC4);
                EXPECT_TRUE(picture.isContinuous());
                ASSERT_NE(picture.u, nullptr);
                const uchar* pictureEnd = picture.data + picture.total() * picture.elemSize();
                EXPECT_GE(picture.u->data + picture.u->size - pictureEnd, 64) << width;
                EXPECT_EQ(readBarcode(picture), frame);
                if (frame == 0) firstBuffer = picture.data;
                EXPECT_EQ(picture.data, firstBuffer) << "one buffer serves every frame of one size";
            }
        }
}

/// A clip of ffmpeg's colour test pattern (gradients and many colours).
std::string colourClip(TempDir& folder, int width, int height) {
    const std::string clip = folder.file("colours-" + std::to_string(width) + ".mp4");
    const bool made = testsupport::runFfmpeg("-f lavfi -i testsrc2=size=" + std::to_string(width) +
                                             "x" + std::to_string(height) +
                                             ":rate=30 -frames:v 1 -c:v libx264 "
                                             "-pix_fmt yuv420p " +
                                             testsupport::shellQuote(clip));
    return made ? clip : "";
}

// Every column has its true colours, the last ones of a width that is not a
// multiple of the converter's block included (they were left unconverted), in
// both layouts; the four-byte layout carries exactly the colours of the
// three-byte one.
TEST(Conversion, EveryColumnHasTheColoursFfmpegGives) {
    TempDir folder;
    for (int width : {98, 34, 120, 1000}) {
        const int height = 54;
        const std::string clip = colourClip(folder, width, height);
        ASSERT_FALSE(clip.empty());
        const cv::Mat reference = testsupport::ffmpegPicture(clip, width, height);
        ASSERT_FALSE(reference.empty());
        cv::Mat bgr;
        for (video::PixelLayout layout : {video::PixelLayout::bgr, video::PixelLayout::bgrx}) {
            video::VideoSource source;
            ASSERT_TRUE(source.open(clip));
            source.setPixelLayout(layout);
            cv::Mat picture;
            ASSERT_TRUE(source.read(picture));
            cv::Mat colours = picture;
            if (layout == video::PixelLayout::bgrx) {
                cv::cvtColor(picture, colours, cv::COLOR_BGRA2BGR);
                EXPECT_EQ(cv::norm(colours, bgr, cv::NORM_INF), 0) << "width " << width;
            } else {
                bgr = picture.clone();
            }
            // Per column, the largest difference from ffmpeg's own conversion.
            cv::Mat difference;
            cv::absdiff(colours, reference, difference);
            for (int x = 0; x < width; ++x) {
                double worst = 0;
                cv::minMaxLoc(difference.col(x).reshape(1), nullptr, &worst);
                ASSERT_LE(worst, 2) << "width " << width << ", column " << x;
            }
        }
    }
}

// A bound on the picture size shrinks each axis that exceeds it and leaves the
// others; the frame delivered is the same frame.
TEST(Conversion, PicturesAreShrunkToTheLargestSizeOnEachAxisThatExceedsIt) {
    TempDir folder;
    const std::string clip = folder.file("barcodes.mp4");
    ASSERT_TRUE(makeBarcodeClip(clip, 3, 320, 180));
    struct Case {
        int boundWidth, boundHeight, width, height;
    } cases[] = {
        {0, 0, 320, 180},      // no bound
        {160, 90, 160, 90},    // both axes
        {400, 100, 320, 100},  // the height only
        {200, 0, 200, 180},    // the width only
        {640, 360, 320, 180},  // larger than the picture: never enlarged
    };
    for (const Case& c : cases) {
        video::VideoSource source;
        ASSERT_TRUE(source.open(clip));
        source.setLargestPictureSize(c.boundWidth, c.boundHeight);
        cv::Mat picture;
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(source.read(picture));
            EXPECT_EQ(picture.cols, c.width) << c.boundWidth << " x " << c.boundHeight;
            EXPECT_EQ(picture.rows, c.height) << c.boundWidth << " x " << c.boundHeight;
            EXPECT_EQ(readBarcode(picture), frame);
        }
        EXPECT_EQ(source.width(), 320) << "the video's own size";
    }
}

// Shrinking averages the pixels each new one covers: one-pixel stripes of black
// and white halved in width become an even grey, where picking every other
// pixel would give black or white.
TEST(Conversion, ShrinkingAveragesFineDetail) {
    TempDir folder;
    const std::string clip = folder.file("stripes.mp4");
    ASSERT_TRUE(testsupport::runFfmpeg(
        "-f lavfi -i \"nullsrc=size=320x180:rate=30,geq=lum='255*mod(X,2)':cb=128:cr=128\" "
        "-frames:v 1 -c:v libx264 -qp 0 -pix_fmt yuv444p " +
        testsupport::shellQuote(clip)));
    video::VideoSource source;
    ASSERT_TRUE(source.open(clip));
    source.setPixelLayout(video::PixelLayout::bgrx);
    source.setLargestPictureSize(160, 90);
    cv::Mat picture;
    ASSERT_TRUE(source.read(picture));
    ASSERT_EQ(picture.cols, 160);
    cv::Mat grey;
    cv::cvtColor(picture, grey, cv::COLOR_BGRA2GRAY);
    double darkest = 0, lightest = 0;
    // Away from the left and right edges, where the filter meets the border.
    cv::minMaxLoc(grey.colRange(2, 158), &darkest, &lightest);
    EXPECT_GE(darkest, 100);
    EXPECT_LE(lightest, 155);
}

}  // namespace
