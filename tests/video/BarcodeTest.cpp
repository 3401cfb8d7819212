/*
 * Checks that a barcode picture gives its index back after scaling, blur, noise and an added alpha
 * channel, and that blank, random or mixed pictures are not taken for a valid one.
 */
#include "Clips.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

using testsupport::makeBarcodePicture;
using testsupport::readBarcode;

TEST(Barcode, ReadsBackEveryIndexAtAnySize) {
    for (int index : {0, 1, 2, 15, 16, 255, 256, 1000, 4094, 4095})
        for (cv::Size size : {cv::Size(160, 90), cv::Size(321, 179), cv::Size(1920, 1080)})
            EXPECT_EQ(readBarcode(makeBarcodePicture(index, size.width, size.height)), index)
                << index << " at " << size;
}

TEST(Barcode, SurvivesScalingBlurAndNoise) {
    cv::Mat picture = makeBarcodePicture(1234, 320, 180);
    cv::Mat scaled, blurred, noisy;
    cv::resize(picture, scaled, cv::Size(570, 320), 0, 0, cv::INTER_LINEAR);
    EXPECT_EQ(readBarcode(scaled), 1234);
    cv::GaussianBlur(picture, blurred, cv::Size(9, 9), 3);
    EXPECT_EQ(readBarcode(blurred), 1234);
    cv::Mat noise(picture.size(), picture.type());
    // The upper bound is exclusive, so noise is 0 to 39; subtract stops at 0, leaving black
    // unchanged and white at 216 or more.
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(40));
    cv::subtract(picture, noise, noisy);
    EXPECT_EQ(readBarcode(noisy), 1234);
    cv::Mat bgra;
    cv::cvtColor(picture, bgra, cv::COLOR_BGR2BGRA);
    EXPECT_EQ(readBarcode(bgra), 1234);
}

TEST(Barcode, RejectsPicturesThatAreNoBarcode) {
    EXPECT_EQ(readBarcode(cv::Mat()), -1);
    EXPECT_EQ(readBarcode(cv::Mat(90, 160, CV_8UC3, cv::Scalar::all(0))), -1);
    EXPECT_EQ(readBarcode(cv::Mat(90, 160, CV_8UC3, cv::Scalar::all(255))), -1);
    EXPECT_EQ(readBarcode(cv::Mat(90, 160, CV_8UC3, cv::Scalar::all(128))), -1);
    // The fixed seed gives the same garbage on each run.
    cv::RNG random(7);
    int accepted = 0;
    for (int i = 0; i < 200; ++i) {
        // Blocky garbage: each block black or white at random, so only the check bits can refuse
        // it.
        cv::Mat small(4, 4, CV_8UC1);
        // Yields 0 or 1, which becomes 0 or 255 below; nearest-neighbour scaling adds no greys.
        random.fill(small, cv::RNG::UNIFORM, 0, 2);
        cv::Mat garbage;
        cv::resize(small * 255, garbage, cv::Size(160, 90), 0, 0, cv::INTER_NEAREST);
        accepted += readBarcode(garbage) >= 0;
    }
    // 200 / 16 is about 12.5 expected passes, so 30 leaves room for chance.
    EXPECT_LT(accepted, 30);  // one in sixteen passes a 4-bit check by chance
    // A frame that is half one barcode, half another is no barcode.
    cv::Mat mixed = makeBarcodePicture(0x0F0, 160, 90);
    // The two indices differ in all twelve bits. copyTo writes into mixed itself, since the row
    // range shares its pixels.
    makeBarcodePicture(0xF0F, 160, 90).rowRange(45, 90).copyTo(mixed.rowRange(45, 90));
    EXPECT_NE(readBarcode(mixed), 0x0F0);
    EXPECT_NE(readBarcode(mixed), 0xF0F);
}
