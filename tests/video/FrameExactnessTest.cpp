// Every kind of video file the comparison player must handle, made at test time with
// frames that carry their own index as a barcode: a seek must show exactly the frame
// asked for, reading on must continue with the next ones, and the frame count must be
// the number of frames a full decode yields.

#include "Clips.h"
#include "video/InputFile.h"
#include "video/VideoSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>
#include <set>
#include <string>
#include <vector>

using testsupport::readBarcode;
using testsupport::shellQuote;

namespace {

constexpr int kGop = 30;  // every clip has a keyframe each 30 frames
const std::string kGopArgs = " -g 30 -keyint_min 30 -sc_threshold 0";
// b-adapt=0 makes x264 really use its B-frames on content that changes every frame.
const std::string kH264 =
    "-c:v libx264 -preset superfast -bf 3 -x264-params b-adapt=0 -crf 18 -pix_fmt yuv420p" +
    kGopArgs;
// Frame i shows at (4i + (i*i mod 3) + 20 floor(i/17)) / 120 s: irregular gaps, some long.
const std::string kVariableRate =
    " -vf \"settb=1/120,setpts='(4*N+mod(N*N\\,3)+20*floor(N/17))/(120*TB)'\" -fps_mode vfr "
    "-enc_time_base 1/120";

struct ClipKind {
    const char* name;
    const char* fileName;
    int frames;
    int width;
    int height;
    std::string encoderArgs;
    // When set, the clip is then cut with stream copy from this second on.
    double cutFrom = 0;
    // The container leaves some frames untimed (checked when the clip is made).
    bool untimedFrames = false;
    // The container gives some frames the timestamp of another (checked when it is made).
    bool sharedTimestamps = false;
};

const std::vector<ClipKind> kClipKinds = {
    {"H264BFramesMp4", "clip.mp4", 150, 160, 90, kH264},
    {"H264BFramesMkv", "clip.mkv", 150, 160, 90, kH264},
    {"H264BFramesTs", "clip.ts", 150, 160, 90, kH264},
    {"H264LateStartMp4", "clip.mp4", 120, 160, 90, kH264 + " -output_ts_offset 7.3"},
    {"H264LateStartTs", "clip.ts", 120, 160, 90, kH264 + " -output_ts_offset 30"},
    {"H264VariableRateMp4", "clip.mp4", 150, 160, 90, kH264 + kVariableRate},
    {"H264VariableRateMkv", "clip.mkv", 150, 160, 90, kH264 + kVariableRate},
    {"H264StreamCopyCutMp4", "clip.mp4", 240, 160, 90, kH264, 1.3},
    {"HevcMp4", "clip.mp4", 120, 160, 90,
     "-c:v libx265 -preset ultrafast -x265-params log-level=none:bframes=3:b-adapt=0 -pix_fmt "
     "yuv420p -tag:v hvc1" +
         kGopArgs},
    {"Av1Mp4", "clip.mp4", 90, 160, 90,
     "-c:v libaom-av1 -cpu-used 8 -crf 30 -b:v 0 -row-mt 1" + kGopArgs},
    {"Mpeg4Avi", "clip.avi", 120, 160, 90, "-c:v mpeg4 -q:v 3" + kGopArgs},
    {"Mpeg4BFramesAvi", "clip.avi", 120, 160, 90, "-c:v mpeg4 -q:v 3 -bf 2" + kGopArgs},
    {"Mpeg4BFramesMp4", "clip.mp4", 120, 160, 90, "-c:v mpeg4 -q:v 3 -bf 2" + kGopArgs},
    {"MjpegAvi", "clip.avi", 90, 160, 90, "-c:v mjpeg -q:v 3 -pix_fmt yuvj420p"},
    {"Vp9Webm", "clip.webm", 120, 160, 90,
     "-c:v libvpx-vp9 -deadline good -cpu-used 8 -crf 30 -b:v 0 -auto-alt-ref 1 -lag-in-frames 12" +
         kGopArgs},
    {"OddSizeH264Mkv", "clip.mkv", 90, 161, 91,
     "-c:v libx264 -preset superfast -bf 2 -x264-params b-adapt=0 -crf 18 -pix_fmt yuv444p" +
         kGopArgs},
    {"OddSizeMjpegAvi", "clip.avi", 60, 97, 55, "-c:v mjpeg -q:v 3 -pix_fmt yuvj444p"},
    // A program stream's packets of 2 KB hold several of these small pictures; a packet
    // carries the timestamp of the first picture that starts in it only. The encoder's
    // threads are given: the slices it cuts (and so the file) follow them.
    {"Mpeg2UntimedFramesMpg", "clip.mpg", 120, 160, 90,
     "-c:v mpeg2video -q:v 3 -bf 2 -threads 2 -f vob" + kGopArgs, 0, true},
    // Cut in six slices, these pictures come out with the last keyframe stored with the
    // timestamp of the frame shown before it (checked when the clip is made): a frame all
    // the same, as a full decode shows.
    {"Mpeg2SharedLastTimestampMpg", "clip.mpg", 120, 160, 90,
     "-c:v mpeg2video -q:v 3 -bf 2 -threads 6 -f vob" + kGopArgs, 0, true, true},
};

// Decoding threads forced on the source, whatever the machine has: frame threads (and
// slice threads) must not change which frame is shown.
const std::vector<int> kDecoderThreads = {1, 2, 6, 16};

// The number of frames ffprobe decodes from the file: an independent count.
int framesDecodedByFfprobe(const std::string& path) {
    std::string command =
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
        "-of csv=p=0 " +
        shellQuote(path);
    FILE* pipe = popen(command.c_str(), "r");
    int frames = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%d", &frames) != 1) frames = -1;
        pclose(pipe);
    }
    return frames;
}

// The number of timestamps ffprobe finds on more than one video packet.
int sharedTimestampsByFfprobe(const std::string& path) {
    std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries packet=pts -of csv=p=0 " +
        shellQuote(path) + " | grep -v N/A | sort | uniq -d | wc -l";
    FILE* pipe = popen(command.c_str(), "r");
    int shared = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%d", &shared) != 1) shared = -1;
        pclose(pipe);
    }
    return shared;
}

// The number of video packets ffprobe finds without a presentation timestamp.
int untimedPacketsByFfprobe(const std::string& path) {
    std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries packet=pts -of csv=p=0 " +
        shellQuote(path);
    FILE* pipe = popen(command.c_str(), "r");
    int untimed = 0;
    char line[64];
    while (pipe && std::fgets(line, sizeof line, pipe))
        untimed += std::string(line).rfind("N/A", 0) == 0 ? 1 : 0;
    if (pipe) pclose(pipe);
    return untimed;
}

void PrintTo(const ClipKind& kind, std::ostream* out) { *out << kind.name; }

class FrameExactness : public testing::TestWithParam<std::tuple<ClipKind, int>> {
protected:
    const ClipKind& kind() const { return std::get<0>(GetParam()); }

    void SetUp() override {
        // Made once for all the thread counts it is decoded with.
        path_ = testsupport::keptBarcodeClip(
            FRAMEPAIR_CLIP_CACHE, std::string(kind().name) + "-" + kind().fileName, kind().frames,
            kind().width, kind().height, kind().encoderArgs, kind().cutFrom);
        ASSERT_FALSE(path_.empty()) << "the clip could not be made";
        if (kind().untimedFrames) {
            ASSERT_GT(untimedPacketsByFfprobe(path_), 0);
        }
        if (kind().sharedTimestamps) {
            ASSERT_GT(sharedTimestampsByFfprobe(path_), 0);
        }
        source_.setDecoderThreads(std::get<1>(GetParam()));
        ASSERT_TRUE(source_.open(path_)) << path_;
        frames_ = source_.finalFrameCount();
        ASSERT_GT(frames_, 10);
        // Frame n of a clip shows barcode first + n; only a cut clip starts past 0.
        cv::Mat picture;
        ASSERT_TRUE(source_.read(picture));
        firstBarcode_ = readBarcode(picture);
        if (kind().cutFrom == 0)
            ASSERT_EQ(firstBarcode_, 0);
        else
            ASSERT_GT(firstBarcode_, 0);
    }

    // Seeks to `frame`, reads it and returns the barcode shown (-1 on any failure).
    int seekAndRead(int frame) {
        cv::Mat picture;
        if (!source_.seek(frame) || source_.nextFrameIndex() != frame || !source_.read(picture))
            return -1;
        EXPECT_EQ(picture.type(), CV_8UC3);
        EXPECT_TRUE(picture.isContinuous());
        EXPECT_EQ(picture.cols, source_.width());
        EXPECT_EQ(picture.rows, source_.height());
        return readBarcode(picture);
    }

    int barcodeOf(int frame) const { return firstBarcode_ + frame; }

    std::string path_;
    video::VideoSource source_;
    int frames_ = 0;
    int firstBarcode_ = -1;
};

TEST_P(FrameExactness, EverySeekShowsTheFrameAskedForAndReadingGoesOn) {
    EXPECT_EQ(source_.width(), kind().width);
    EXPECT_EQ(source_.height(), kind().height);

    int last = frames_ - 1;
    std::vector<int> targets = {0, 1, last, last - 1, 0};
    // Keyframes (every kGop frames of the clip as it was made) and the frames before them.
    int firstKeyframe = (kGop - firstBarcode_ % kGop) % kGop;
    for (int keyframe = firstKeyframe; keyframe <= firstKeyframe + 2 * kGop; keyframe += kGop) {
        targets.push_back(keyframe);
        if (keyframe > 0) targets.push_back(keyframe - 1);
    }
    cv::RNG random(20240601);
    for (int i = 0; i < 12; ++i) targets.push_back(random.uniform(0, frames_));
    for (int target : targets) {
        if (target > last) continue;  // a short cut clip may not reach the second keyframe
        EXPECT_EQ(seekAndRead(target), barcodeOf(target)) << "seek to " << target;
        // Playing on after a seek continues with the frames after it.
        cv::Mat picture;
        for (int next = target + 1; next <= std::min(target + 2, last); ++next) {
            EXPECT_EQ(source_.nextFrameIndex(), next);
            ASSERT_TRUE(source_.read(picture)) << "after seek to " << target;
            EXPECT_EQ(readBarcode(picture), barcodeOf(next))
                << "frame " << next << " after seek to " << target;
        }
    }

    // Past the end (the top of the slider range included) nothing is shown.
    for (int outside : {frames_, frames_ + 7, -1}) {
        EXPECT_FALSE(source_.seek(outside)) << outside;
    }
    cv::Mat picture;
    ASSERT_TRUE(source_.seek(last));
    ASSERT_TRUE(source_.read(picture));
    EXPECT_FALSE(source_.read(picture));
    EXPECT_TRUE(picture.empty());
    EXPECT_FALSE(source_.grab());
    // After the end, a seek brings the source back.
    EXPECT_EQ(seekAndRead(3), barcodeOf(3));
}

TEST_P(FrameExactness, SteppingBackAndForwardOneFrameAtATime) {
    // As with the "a" and "d" keys: each step is a seek to the neighbouring frame.
    int start = std::min(frames_ - 1, 2 * kGop + 5);
    for (int frame = start; frame >= std::max(0, start - 40); --frame)
        ASSERT_EQ(seekAndRead(frame), barcodeOf(frame)) << "step back to " << frame;
    for (int frame = std::max(0, start - 40); frame <= start; ++frame)
        ASSERT_EQ(seekAndRead(frame), barcodeOf(frame)) << "step forward to " << frame;
}

TEST_P(FrameExactness, SteppingBackOverFramesJustPlayedThenPlayingOn) {
    // The frames just played are kept for stepping back: stepping back among them and
    // playing on (grabbing some frames, reading others) must give the frames decoding
    // gives, also where playing on passes the last frame kept and decoding takes over.
    ASSERT_TRUE(source_.seek(0));
    const int played = std::min(frames_ - 1, 80);
    for (int frame = 0; frame <= played; ++frame) ASSERT_TRUE(source_.grab());
    cv::Mat picture;
    for (int back = played - 1; back >= std::max(0, played - 50); back -= 7) {
        EXPECT_EQ(seekAndRead(back), barcodeOf(back)) << "step back to " << back;
        for (int next = back + 1; next <= std::min(back + 12, frames_ - 1); ++next) {
            EXPECT_EQ(source_.nextFrameIndex(), next);
            if (next % 2 == 1) {
                ASSERT_TRUE(source_.grab());
                continue;
            }
            ASSERT_TRUE(source_.read(picture))
                << "frame " << next << " after step back to " << back;
            EXPECT_EQ(readBarcode(picture), barcodeOf(next))
                << "frame " << next << " after step back to " << back;
        }
    }
}

TEST_P(FrameExactness, FrameCountIsWhatAFullDecodeYields) {
    ASSERT_TRUE(source_.seek(0));
    cv::Mat picture;
    int decoded = 0;
    std::set<int> wrong;
    while (source_.grab()) {
        if (decoded % 3 == 0) {  // the frames skipped at high speed are only grabbed
            ASSERT_TRUE(source_.retrieve(picture));
            if (readBarcode(picture) != barcodeOf(decoded)) wrong.insert(decoded);
        }
        ++decoded;
    }
    EXPECT_TRUE(wrong.empty()) << "first frame out of order: " << *wrong.begin();
    EXPECT_EQ(decoded, frames_);
    EXPECT_EQ(frames_, framesDecodedByFfprobe(path_));
    if (kind().cutFrom == 0) {
        EXPECT_EQ(frames_, kind().frames);
    }
    EXPECT_FALSE(source_.retrieve(picture));
    EXPECT_TRUE(picture.empty());

    // The count an mp4's own sample table gives (used while the index is being built) is
    // the true count too; other containers give none.
    video::InputFile input;
    ASSERT_TRUE(input.open(path_));
    bool isMp4 = path_.size() > 4 && path_.compare(path_.size() - 4, 4, ".mp4") == 0;
    EXPECT_EQ(input.indexedFrameCount(), isMp4 ? frames_ : -1);
}

INSTANTIATE_TEST_SUITE_P(Clips, FrameExactness,
                         testing::Combine(testing::ValuesIn(kClipKinds),
                                          testing::ValuesIn(kDecoderThreads)),
                         [](const testing::TestParamInfo<std::tuple<ClipKind, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "Threads" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
