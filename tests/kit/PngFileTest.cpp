// PNG files read and written by the program (help pictures, saved pairs, snapshots, the
// report's pictures), checked against OpenCV's own PNG codec and files ffmpeg writes.
#include "kit/PngFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

#include <opencv2/imgcodecs.hpp>

#include "Clips.h"

namespace {

using testsupport::shellQuote;
using testsupport::TempDir;

// Random samples from 0 to 255 (the upper bound is exclusive). They come from OpenCV's default
// generator, which moves on with each call, so two patterns of one layout differ.
cv::Mat pattern(int rows, int cols, int type) {
    cv::Mat picture(rows, cols, type);
    cv::randu(picture, 0, 256);
    return picture;
}

// Binary mode keeps every byte as stored; a file that cannot be opened gives an empty string.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // function returns. Existing content is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(PngFile, EveryLayoutComesBackAsItWasAndAsOpenCvReadsIt) {
    TempDir dir;
    // The source of the last case: a part 31 pixels wide has 124 bytes per row, but its rows start
    // 212 bytes apart (53 x 4). A writer that assumed packed rows would store the wrong pixels.
    const cv::Mat whole = pattern(37, 53, CV_8UC4);
    struct Case {
        const char* name;
        cv::Mat picture;
    };
    const Case cases[] = {
        {"grey", pattern(37, 53, CV_8UC1)},
        {"bgr", pattern(37, 53, CV_8UC3)},
        {"bgra", pattern(37, 53, CV_8UC4)},
        {"part of a wider picture", whole(cv::Rect(5, 3, 31, 20))},  // rows not contiguous
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".png");
        ASSERT_TRUE(kit::writePng(path, c.picture));
        const cv::Mat read = kit::readPng(path);
        // Checked before the norm, which needs both pictures to have the same type.
        ASSERT_EQ(read.type(), c.picture.type());
        EXPECT_EQ(cv::norm(read, c.picture, cv::NORM_INF), 0);
        // Read by OpenCV as well, since a mistake shared by writer and reader, such as swapped red
        // and blue, would cancel out in the round trip above. A largest difference of 0 means
        // every sample is equal.
        EXPECT_EQ(cv::norm(cv::imread(path, cv::IMREAD_UNCHANGED), c.picture, cv::NORM_INF), 0);

        std::vector<unsigned char> encoded;
        ASSERT_TRUE(kit::encodePng(c.picture, encoded));
        const cv::Mat decoded = cv::imdecode(encoded, cv::IMREAD_UNCHANGED);
        ASSERT_EQ(decoded.type(), c.picture.type());
        EXPECT_EQ(cv::norm(decoded, c.picture, cv::NORM_INF), 0);
    }
}

TEST(PngFile, PicturesItDoesNotKeepAreRefused) {
    TempDir dir;
    for (const cv::Mat& picture : {cv::Mat(), cv::Mat(4, 4, CV_8UC2, cv::Scalar::all(1)),
                                   cv::Mat(4, 4, CV_16UC3), cv::Mat(4, 4, CV_32FC1)}) {
        // Filled beforehand, so that an empty vector afterwards shows the refusal cleared it.
        std::vector<unsigned char> bytes{1, 2, 3};
        EXPECT_FALSE(kit::encodePng(picture, bytes));
        EXPECT_TRUE(bytes.empty());
        EXPECT_FALSE(kit::writePng(dir.file("refused.png"), picture));
    }
    // The picture itself is a layout that can be written; only the missing folder makes this fail.
    EXPECT_FALSE(kit::writePng(dir.file("no-such-folder/x.png"), pattern(4, 4, CV_8UC3)));
}

// Files from another writer: a palette, grey with transparency and 16-bit samples, as
// ffmpeg writes them, read in the layout their colours need.
TEST(PngFile, FilesOfOtherKindsAreReadInTheLayoutTheirColoursNeed) {
    TempDir dir;
    struct Case {
        const char* pixelFormat;
        int type;
    };
    // Grey with transparency becomes four channels, as two-channel pictures are not kept, and
    // 16-bit samples are reduced to 8 bits.
    for (const Case& c : {Case{"pal8", CV_8UC3}, Case{"ya8", CV_8UC4}, Case{"gray", CV_8UC1},
                          Case{"rgba", CV_8UC4}, Case{"rgb48be", CV_8UC3}}) {
        SCOPED_TRACE(c.pixelFormat);
        const std::string path = dir.file(std::string(c.pixelFormat) + ".png");
        ASSERT_TRUE(testsupport::runFfmpeg("-f lavfi -i testsrc2=size=64x36 -frames:v 1 -pix_fmt " +
                                           std::string(c.pixelFormat) + " " + shellQuote(path)));
        const cv::Mat read = kit::readPng(path);
        ASSERT_EQ(read.type(), c.type);
        EXPECT_EQ(read.size(), cv::Size(64, 36));
        if (std::string(c.pixelFormat) == "pal8") {  // the palette expanded as OpenCV does
            EXPECT_EQ(cv::norm(read, cv::imread(path, cv::IMREAD_COLOR), cv::NORM_INF), 0);
        }
    }
}

TEST(PngFile, BrokenTruncatedOrAbsurdFilesGiveAnEmptyPicture) {
    TempDir dir;
    ASSERT_TRUE(kit::writePng(dir.file("good.png"), pattern(40, 40, CV_8UC3)));
    const std::string good = bytesOf(dir.file("good.png"));

    writeBytes(dir.file("text.png"), "not a picture");
    // Half the file still holds the signature and the whole header. Random pixels hardly compress,
    // so the cut falls inside the picture data.
    writeBytes(dir.file("truncated.png"), good.substr(0, good.size() / 2));
    // The header claims 20000 x 20000 pixels (with its checksum made right).
    std::string huge = good;
    const unsigned char side[4] = {0, 0, 0x4e, 0x20};  // 20000, big-endian
    // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type, so the width is at offset 16 and the height at 20.
    huge.replace(16, 4, reinterpret_cast<const char*>(side), 4);
    huge.replace(20, 4, reinterpret_cast<const char*>(side), 4);
    // The checksum covers the chunk type and its 13 data bytes, 17 in all from offset 12, and is
    // stored after them at offset 29. With the old checksum the file could be refused for that and
    // not for its size.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17);
    const unsigned char crcBytes[4] = {
        static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
        static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
    huge.replace(29, 4, reinterpret_cast<const char*>(crcBytes), 4);
    writeBytes(dir.file("huge.png"), huge);

    for (const char* name : {"missing.png", "text.png", "truncated.png", "huge.png"})
        EXPECT_TRUE(kit::readPng(dir.file(name)).empty()) << name;
    // The unaltered file still reads, so the edits are what made its two damaged copies fail.
    EXPECT_FALSE(kit::readPng(dir.file("good.png")).empty());
}

}  // namespace
