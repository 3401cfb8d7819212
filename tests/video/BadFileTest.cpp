#include "Clips.h"
#include "video/VideoSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

using testsupport::makeBarcodeClip;
using testsupport::readBarcode;
using testsupport::runFfmpeg;
using testsupport::shellQuote;
using testsupport::TempDir;

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void expectNotOpened(video::VideoSource& source) {
    EXPECT_FALSE(source.isOpened());
    EXPECT_EQ(source.width(), 0);
    EXPECT_EQ(source.height(), 0);
    EXPECT_EQ(source.frameCount(), 0);
    EXPECT_FALSE(source.seek(0));
    cv::Mat picture(4, 4, CV_8UC3);
    EXPECT_FALSE(source.read(picture));
    EXPECT_TRUE(picture.empty());
}

TEST(BadFiles, AreRefusedWithoutCrashing) {
    TempDir folder;
    writeFile(folder.file("empty.mp4"), "");
    writeFile(folder.file("text.mp4"),
              "This is not a video, only some text pretending to be one.\n");
    std::filesystem::create_directory(folder.file("folder.mp4"));
    ASSERT_TRUE(runFfmpeg("-f lavfi -i sine=frequency=440:duration=1 -c:a aac " +
                          shellQuote(folder.file("audio.mp4"))));

    for (const char* name : {"empty.mp4", "text.mp4", "folder.mp4", "audio.mp4", "missing.mp4"}) {
        SCOPED_TRACE(name);
        video::VideoSource source;
        EXPECT_FALSE(source.open(folder.file(name)));
        expectNotOpened(source);
    }
}

TEST(BadFiles, ATruncatedFileDeliversItsGoodFramesThenFailsCleanly) {
    TempDir folder;
    for (const char* name : {"whole.mkv", "whole.ts"}) {
        SCOPED_TRACE(name);
        std::string whole = folder.file(name);
        ASSERT_TRUE(makeBarcodeClip(whole, 120, 160, 90, 30,
                                    "-c:v libx264 -preset superfast -bf 3 -g 30 -crf 18"));
        std::string truncated = folder.file(std::string("truncated-") + name);
        std::filesystem::copy_file(whole, truncated);
        std::filesystem::resize_file(truncated, std::filesystem::file_size(whole) * 6 / 10);

        video::VideoSource source;
        ASSERT_TRUE(source.open(truncated));
        int frames = source.finalFrameCount();
        EXPECT_GT(frames, 30);
        EXPECT_LT(frames, 120);
        cv::Mat picture;
        int shown = 0;
        while (source.read(picture)) {
            EXPECT_EQ(readBarcode(picture), shown);
            ++shown;
        }
        EXPECT_TRUE(picture.empty());
        EXPECT_GE(shown, frames - 2);  // a frame cut in half may not decode
        EXPECT_FALSE(source.seek(frames));
    }

    // A file cut before its first frame is no video.
    std::string stub = folder.file("stub.mp4");
    ASSERT_TRUE(makeBarcodeClip(folder.file("source.mp4"), 30, 160, 90));
    std::filesystem::copy_file(folder.file("source.mp4"), stub);
    std::filesystem::resize_file(stub, 200);
    video::VideoSource source;
    EXPECT_FALSE(source.open(stub));
    expectNotOpened(source);
}

// Byte offset and size of each video packet, in file order, as ffprobe lists them.
std::vector<std::pair<long, long>> packetPlaces(const std::string& path) {
    std::vector<std::pair<long, long>> places;
    const std::string command =
        "ffprobe -v error -select_streams v -show_entries packet=pos,size -of csv=p=0 " +
        shellQuote(path);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return places;
    long size = 0, pos = 0;
    while (std::fscanf(pipe, "%ld,%ld", &size, &pos) == 2) places.emplace_back(pos, size);
    pclose(pipe);
    return places;
}

TEST(BadFiles, AFrameThatCannotBeDecodedIsReportedInItsPlaceNotReplacedByTheNext) {
    // Frame 5 of a clip of pictures is damaged in the middle: reading fails for that
    // frame alone, and every other frame still comes with its own number, so a player
    // never shows frame 6 where its slider says 5.
    TempDir folder;
    const std::string path = folder.file("damaged.mov");
    ASSERT_TRUE(makeBarcodeClip(path, 12, 160, 90, 30, "-c:v png"));
    const auto places = packetPlaces(path);
    ASSERT_EQ(places.size(), 12u);
    {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(places[5].first + places[5].second / 2);
        const std::string zeros(static_cast<size_t>(places[5].second / 4), '\0');
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }

    video::VideoSource source;
    source.setDecoderThreads(1);
    ASSERT_TRUE(source.open(path));
    ASSERT_EQ(source.finalFrameCount(), 12);
    cv::Mat picture;
    for (int frame = 0; frame < 12; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(source.nextFrameIndex(), frame);
        if (frame == 5) {
            EXPECT_FALSE(source.read(picture));
            continue;
        }
        ASSERT_TRUE(source.read(picture));
        EXPECT_EQ(readBarcode(picture), frame);
    }
    // The same after a seek to just before the damaged frame.
    ASSERT_TRUE(source.seek(4));
    ASSERT_TRUE(source.read(picture));
    EXPECT_EQ(readBarcode(picture), 4);
    EXPECT_FALSE(source.read(picture));
    EXPECT_EQ(source.nextFrameIndex(), 6);
    ASSERT_TRUE(source.read(picture));
    EXPECT_EQ(readBarcode(picture), 6);
}

TEST(BadFiles, AFirstFrameThatCannotBeDecodedIsReportedInItsPlace) {
    // Opening decodes the first frame it can; when frame 0 is broken that is frame 1, and
    // it must not be delivered as frame 0. A seek outside the video leaves the position.
    TempDir folder;
    const std::string path = folder.file("damaged.mov");
    ASSERT_TRUE(makeBarcodeClip(path, 6, 160, 90, 30, "-c:v png"));
    const auto places = packetPlaces(path);
    ASSERT_EQ(places.size(), 6u);
    {
        // The first picture's header and the start of its data: it cannot decode at all.
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        const size_t firstPicture = bytes.find("\x89PNG");
        ASSERT_NE(firstPicture, std::string::npos);
        ASSERT_LT(firstPicture, static_cast<size_t>(places[0].first + 8));
        const std::string zeros(static_cast<size_t>(places[0].second / 2), '\0');
        file.seekp(static_cast<std::streamoff>(firstPicture + 8));
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }

    video::VideoSource source;
    source.setDecoderThreads(1);
    ASSERT_TRUE(source.open(path));
    ASSERT_EQ(source.finalFrameCount(), 6);
    cv::Mat picture;
    EXPECT_EQ(source.nextFrameIndex(), 0);
    EXPECT_FALSE(source.read(picture));
    EXPECT_EQ(source.nextFrameIndex(), 1);
    EXPECT_FALSE(source.seek(-1));
    EXPECT_FALSE(source.seek(6));
    EXPECT_EQ(source.nextFrameIndex(), 1);
    for (int frame = 1; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(source.nextFrameIndex(), frame);
        ASSERT_TRUE(source.read(picture));
        EXPECT_EQ(readBarcode(picture), frame);
    }
    EXPECT_FALSE(source.read(picture));
}

TEST(VideoSource, PlayingFromTheStartRightAfterOpening) {
    // Reading on straight after open runs while the file is still being indexed: the
    // frames must still be the right ones, and the position must agree with the index.
    TempDir folder;
    for (const char* name : {"clip.mkv", "clip.ts", "clip.mp4"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(
            makeBarcodeClip(folder.file(name), 300, 160, 90, 30,
                            "-c:v libx264 -preset superfast -bf 3 -x264-params b-adapt=0 -g 30"));
        video::VideoSource source;
        ASSERT_TRUE(source.open(folder.file(name)));
        cv::Mat picture;
        for (int frame = 0; frame < 40; ++frame) {
            EXPECT_EQ(source.nextFrameIndex(), frame);
            ASSERT_TRUE(source.read(picture));
            EXPECT_EQ(readBarcode(picture), frame);
        }
        EXPECT_EQ(source.finalFrameCount(), 300);
        EXPECT_EQ(source.nextFrameIndex(), 40);
        ASSERT_TRUE(source.read(picture));
        EXPECT_EQ(readBarcode(picture), 40);
        ASSERT_TRUE(source.seek(7));
        ASSERT_TRUE(source.read(picture));
        EXPECT_EQ(readBarcode(picture), 7);
    }
}

TEST(VideoSource, ReleaseAndReopen) {
    TempDir folder;
    ASSERT_TRUE(makeBarcodeClip(folder.file("a.mp4"), 40, 160, 90));
    ASSERT_TRUE(makeBarcodeClip(folder.file("b.mkv"), 50, 320, 180));
    video::VideoSource source;
    ASSERT_TRUE(source.open(folder.file("a.mp4")));
    EXPECT_EQ(source.frameCount(), 40);
    cv::Mat picture;
    ASSERT_TRUE(source.seek(20));
    ASSERT_TRUE(source.open(folder.file("b.mkv")));  // opening again replaces the first file
    EXPECT_EQ(source.finalFrameCount(), 50);
    EXPECT_EQ(source.width(), 320);
    EXPECT_EQ(source.nextFrameIndex(), 0);
    ASSERT_TRUE(source.read(picture));
    EXPECT_EQ(readBarcode(picture), 0);
    source.release();
    expectNotOpened(source);
    source.release();  // twice is harmless
}

}  // namespace
