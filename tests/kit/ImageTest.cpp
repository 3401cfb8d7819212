/*
 * Loads, resizes, fills and draws images, checking size, pixel format, buffer identity and a
 * generation number that must grow when the pixels change. Files are written into a fresh
 * temporary folder that serves as the kit's data root, so names given to load are relative to it.
 * Drawing goes to a recording renderer, which shows what an image hands on without opening a
 * window.
 */
#include "kit/Image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <opencv2/imgcodecs.hpp>

#include "kit/DataPath.h"
#include "kit/Graphics.h"
#include "kit/RecordingRenderer.h"

namespace {

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X characters
        // in place with the name it created.
        char pattern[] = "/tmp/kit-image-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        kit::setDataRoot(dir);
    }
    void TearDown() override {
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // The data root is shared by the whole program, so it must not keep pointing at the
        // deleted folder when other tests run.
        kit::setDataRoot(FRAMEPAIR_DATA_DIR);
    }
    std::string dir;
};

TEST_F(ImageTest, LoadsAPngWithItsAlphaFromTheDataFolder) {
    cv::Mat picture(18, 22, CV_8UC4, cv::Scalar(10, 20, 30, 0));
    // One opaque pixel among transparent ones: a loader that dropped alpha, or swapped rows and
    // columns, would not find it at row 9, column 11.
    picture.at<cv::Vec4b>(9, 11) = cv::Vec4b(200, 210, 220, 255);
    ASSERT_TRUE(cv::imwrite(dir + "/play.png", picture));

    kit::Image image;
    ASSERT_TRUE(image.load("play.png"));
    EXPECT_EQ(image.getWidth(), 22);
    EXPECT_EQ(image.getHeight(), 18);
    EXPECT_EQ(image.format(), kit::PixelFormat::bgra);
    EXPECT_EQ(image.pixels().at<cv::Vec4b>(9, 11), cv::Vec4b(200, 210, 220, 255));
    EXPECT_EQ(image.pixels().at<cv::Vec4b>(0, 0)[3], 0);
}

TEST_F(ImageTest, AMissingOrBrokenFileGivesOneLineAndAnEmptyImageThatDrawsNothing) {
    std::ofstream(dir + "/broken.png") << "not a picture";
    // One name fails at opening and the other at decoding; both must end in the same state. A new
    // recorder and image in each round keep the first case from hiding the second.
    for (const char* name : {"missing.png", "broken.png"}) {
        kit::RecordingRenderer recorder;
        kit::ScopedRenderer scoped(recorder);
        kit::Image image;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(image.load(name));
        const std::string out = testing::internal::GetCapturedStdout();
        // The message has to name the file, and counting newlines proves that the failure is
        // reported once.
        EXPECT_NE(out.find(name), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_FALSE(image.isAllocated());
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_FALSE(image.resize(800, 600));
        image.draw(0, 0, 10, 10);
        EXPECT_TRUE(recorder.calls.empty());
    }
}

TEST_F(ImageTest, ResizeResamplesToTheNewSize) {
    kit::Image image;
    // With a uniform colour, interpolation gives the same colour everywhere, so even the far
    // corner can be compared exactly after the resize.
    cv::Mat grey(300, 400, CV_8UC3, cv::Scalar(0, 0, 255));
    image.setFromPixels(grey.data, 400, 300, kit::PixelFormat::bgr);
    const auto before = image.generation();
    ASSERT_TRUE(image.resize(800, 600));
    EXPECT_EQ(image.getWidth(), 800);
    EXPECT_EQ(image.getHeight(), 600);
    EXPECT_EQ(image.pixels().at<cv::Vec3b>(599, 799), cv::Vec3b(0, 0, 255));
    EXPECT_GT(image.generation(), before);
    // A zero side is refused and the earlier 800-pixel width stays, so a failed resize does not
    // destroy the picture.
    EXPECT_FALSE(image.resize(0, 10));
    EXPECT_EQ(image.getWidth(), 800);
}

TEST_F(ImageTest, FillFromPixelsKeepsTheBytesAndReusesTheBuffer) {
    // An odd width: rows are not padded to any alignment.
    const int w = 5, h = 3;
    std::vector<std::uint8_t> bytes(w * h * 3);
    // The bytes count from 0 to 44 (5 * 3 * 3), so a shifted or padded row shows up in the
    // comparison below.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    kit::Image image;
    image.setFromPixels(bytes.data(), w, h, kit::PixelFormat::bgr);
    ASSERT_TRUE(image.isAllocated());
    EXPECT_EQ(image.format(), kit::PixelFormat::bgr);
    EXPECT_EQ(0, std::memcmp(image.pixels().data, bytes.data(), bytes.size()));
    const std::uint8_t* buffer = image.pixels().data;
    const auto generation = image.generation();

    bytes[0] = 99;
    image.setFromPixels(bytes.data(), w, h, kit::PixelFormat::bgr);
    // Same size and format: the new bytes go into the existing allocation. The generation must
    // still grow, because the buffer address alone would not tell anyone that the contents
    // changed.
    EXPECT_EQ(image.pixels().data, buffer);
    EXPECT_EQ(image.pixels().data[0], 99);
    EXPECT_GT(image.generation(), generation);

    // Null pixels with zero size are the way to empty an image that held a picture.
    image.setFromPixels(nullptr, 0, 0, kit::PixelFormat::bgr);
    EXPECT_FALSE(image.isAllocated());
}

TEST_F(ImageTest, AdoptPixelsTakesTheBufferOverAndHandsTheOldOneBack) {
    cv::Mat first(3, 5, CV_8UC4, cv::Scalar(1, 2, 3, 4));
    cv::Mat second(3, 5, CV_8UC4, cv::Scalar(5, 6, 7, 8));
    // The addresses are noted before the calls because adoptPixels changes the matrices passed to
    // it.
    const std::uint8_t* firstBuffer = first.data;
    const std::uint8_t* secondBuffer = second.data;
    kit::Image image;
    const auto generation = image.generation();

    image.adoptPixels(first, kit::PixelFormat::bgrx);
    EXPECT_EQ(image.pixels().data, firstBuffer) << "no copy";
    EXPECT_EQ(image.format(), kit::PixelFormat::bgrx);
    EXPECT_GT(image.generation(), generation);
    EXPECT_TRUE(first.empty()) << "the image had no pixels to hand back";

    // The next picture is written into the buffer handed back.
    image.adoptPixels(second, kit::PixelFormat::bgrx);
    EXPECT_EQ(image.pixels().data, secondBuffer);
    EXPECT_EQ(image.pixels().at<cv::Vec4b>(2, 4), cv::Vec4b(5, 6, 7, 8));
    // The two buffers have changed places, so a caller can alternate between them without
    // allocating for each picture.
    EXPECT_EQ(second.data, firstBuffer);

    // Pixels that do not match the format leave nothing to draw, as bad pixels do elsewhere.
    cv::Mat threeChannels(3, 5, CV_8UC3, cv::Scalar::all(9));
    image.adoptPixels(threeChannels, kit::PixelFormat::bgrx);
    EXPECT_FALSE(image.isAllocated());
    EXPECT_FALSE(threeChannels.empty()) << "the caller keeps pixels not taken";
}

TEST_F(ImageTest, DrawHandsTheImageAndTintToTheRenderer) {
    kit::RecordingRenderer recorder;
    kit::ScopedRenderer scoped(recorder);
    kit::resetStyle();
    kit::Image image;
    std::uint8_t pixel[3] = {1, 2, 3};
    image.setFromPixels(pixel, 1, 1, kit::PixelFormat::bgr);
    kit::setColor(kit::Color(255, 0, 0, 128));
    // The five-argument form: the third value, 0 here, does not appear in the recorded rectangle,
    // which holds only x, y, width and height.
    image.draw(20, 20, 0, 570, 320.625f);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].kind, kit::DrawCall::Kind::image);
    EXPECT_EQ(recorder.calls[0].image, &image);
    EXPECT_EQ(recorder.calls[0].rect, (kit::Rectangle{20, 20, 570, 320.625f}));
    EXPECT_EQ(recorder.calls[0].color, kit::Color(255, 0, 0, 128));
}

}  // namespace
