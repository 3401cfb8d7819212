// How much decoding a seek costs. A seek decodes from the last keyframe shown at or before
// its target and from no earlier one; a seek a little ahead, with no keyframe between,
// decodes on from the frame held. Counted with the source's count of decoded frames on
// clips made with a keyframe every 30 frames; ffprobe's list of the packets (read apart
// from the source's own index) tells where the keyframes are and which frames decode
// between a keyframe and a target.

#include "Clips.h"
#include "video/VideoSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using testsupport::readBarcode;
using testsupport::shellQuote;

namespace {

constexpr int kFrames = 120;
constexpr int kGop = 30;
const std::vector<int> kKeyframes = {30, 60, 90};  // those the tests seek about
const std::string kGopArgs = " -g 30 -keyint_min 30 -sc_threshold 0";
const std::string kX264 =
    "-c:v libx264 -preset superfast -bf 3 -crf 18 -pix_fmt yuv420p -x264-params b-adapt=0";

struct CostClip {
    const char* name;
    const char* fileName;
    std::string encoderArgs;
};

void PrintTo(const CostClip& clip, std::ostream* out) { *out << clip.name; }

const std::vector<CostClip> kCostClips = {
    {"H264BFramesMp4", "clip.mp4", kX264 + ":b-pyramid=none" + kGopArgs},
    {"H264BPyramidMkv", "clip.mkv", kX264 + ":b-pyramid=normal" + kGopArgs},
    {"H264BPyramidTs", "clip.ts", kX264 + ":b-pyramid=normal" + kGopArgs},
    // Open groups of pictures: the B-frames decoded after a keyframe and shown before it
    // refer to frames before it.
    {"H264OpenGopMp4", "clip.mp4", kX264 + ":open-gop=1" + kGopArgs},
    {"H264OpenGopTs", "clip.ts", kX264 + ":open-gop=1" + kGopArgs},
    {"HevcOpenGopMkv", "clip.mkv",
     "-c:v libx265 -preset ultrafast -x265-params "
     "log-level=none:bframes=3:b-adapt=0:scenecut=0:open-gop=1 "
     "-pix_fmt yuv420p" +
         kGopArgs},
    {"Mpeg2OpenGopTs", "clip.ts", "-c:v mpeg2video -q:v 3 -bf 2" + kGopArgs},
    // The encoder's threads are given: the slices it cuts (and so the file) follow them.
    {"Mpeg2UntimedFramesMpg", "clip.mpg",
     "-c:v mpeg2video -q:v 3 -bf 2 -threads 2 -f vob" + kGopArgs},
    // Alternate reference frames: decoded, never shown.
    {"Vp9HiddenFramesWebm", "clip.webm",
     "-c:v libvpx-vp9 -deadline good -cpu-used 8 -crf 30 -b:v 0 -auto-alt-ref 1 -lag-in-frames 12" +
         kGopArgs},
};

// The video packets of a file in decoding order, as ffprobe lists them: each one's frame
// (its rank in presentation order) and whether it is a keyframe.
struct Packets {
    std::vector<int> frame;
    std::vector<bool> key;

    // The packet of the last keyframe shown at or before `target` (-1 when none is).
    int keyframeAtOrBefore(int target) const {
        int found = -1;
        for (int i = 0; i < static_cast<int>(frame.size()); ++i)
            if (key[i] && frame[i] <= target && (found < 0 || frame[i] > frame[found])) found = i;
        return found;
    }

    // The frames a decoder started at keyframe packet `from` delivers up to `target`: those
    // of the packets from there on that are shown no later than the target.
    int framesDecodedFrom(int from, int target) const {
        int frames = 0;
        for (int i = from; i < static_cast<int>(frame.size()); ++i)
            frames += frame[i] <= target ? 1 : 0;
        return frames;
    }
};

Packets packetsByFfprobe(const std::string& path) {
    std::string command =
        "ffprobe -v error -fflags +genpts -select_streams v:0 -show_entries packet=pts,flags "
        "-of csv=p=0 " +
        shellQuote(path);
    std::vector<std::pair<long long, bool>> listed;
    FILE* pipe = popen(command.c_str(), "r");
    char line[128];
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        long long pts = 0;
        char flags[16] = "";
        if (std::sscanf(line, "%lld,%15[^,\n]", &pts, flags) == 2)
            listed.push_back({pts, flags[0] == 'K'});
    }
    if (pipe) pclose(pipe);
    std::vector<long long> shown;
    for (const auto& packet : listed) shown.push_back(packet.first);
    std::sort(shown.begin(), shown.end());
    Packets packets;
    for (const auto& [pts, key] : listed) {
        packets.frame.push_back(
            static_cast<int>(std::lower_bound(shown.begin(), shown.end(), pts) - shown.begin()));
        packets.key.push_back(key);
    }
    return packets;
}

// Decoding threads forced on the sources, whatever the machine has.
const std::vector<int> kDecoderThreads = {1, 2, 6, 16};

class SeekCost : public testing::TestWithParam<std::tuple<CostClip, int>> {
protected:
    void SetUp() override {
        const CostClip& clip = std::get<0>(GetParam());
        // Made once for all the thread counts it is decoded with.
        path_ = testsupport::keptBarcodeClip(FRAMEPAIR_CLIP_CACHE,
                                             std::string("cost-") + clip.name + "-" + clip.fileName,
                                             kFrames, 160, 90, clip.encoderArgs);
        ASSERT_FALSE(path_.empty()) << "the clip could not be made";
        packets_ = packetsByFfprobe(path_);
        ASSERT_EQ(packets_.frame.size(), static_cast<std::size_t>(kFrames));
        for (int keyframe : {0, 30, 60, 90}) {
            int packet = packets_.keyframeAtOrBefore(keyframe);
            ASSERT_TRUE(packet >= 0 && packets_.frame[packet] == keyframe)
                << "no keyframe made at " << keyframe;
        }
    }

    // The most frames a seek to `target` may decode while the source holds frame `held`:
    // on from there when no keyframe is shown after the next frame, else from the keyframe.
    int mostFramesFor(int held, int target) const {
        int key = packets_.keyframeAtOrBefore(target);
        if (held < target && packets_.frame[key] <= held + 1) return target - held;
        return packets_.framesDecodedFrom(key, target);
    }

    // Seeks to `target` and reads it; returns the frames decoded, -1 when the frame read
    // is not the target.
    int seekCost(video::VideoSource& source, int target) {
        const int64_t before = source.framesDecoded();
        cv::Mat picture;
        if (!source.seek(target) || !source.read(picture) || readBarcode(picture) != target)
            return -1;
        return static_cast<int>(source.framesDecoded() - before);
    }

    // A source of the clip decoded with the thread count of the test.
    bool open(video::VideoSource& source) {
        source.setDecoderThreads(std::get<1>(GetParam()));
        return source.open(path_);
    }

    std::string path_;
    Packets packets_;
};

TEST_P(SeekCost, ASeekFromAFreshlyOpenedSourceDecodesFromTheKeyframeAtOrBeforeIt) {
    std::vector<int> targets = {5, kGop - 1, kFrames - 1};
    for (int keyframe : kKeyframes)
        targets.insert(targets.end(),
                       {keyframe - 1, keyframe, keyframe + 1, keyframe + 2, keyframe + 17});
    for (int target : targets) {
        video::VideoSource source;
        ASSERT_TRUE(open(source));
        ASSERT_EQ(source.finalFrameCount(), kFrames);
        const int cost = seekCost(source, target);  // opening decoded frame 0: the source holds it
        EXPECT_GE(cost, 0) << "seek to " << target << " shows another frame";
        EXPECT_LE(cost, mostFramesFor(0, target)) << "seek to " << target;
    }
}

TEST_P(SeekCost, ASeekFromAnywhereDecodesFromTheKeyframeOrOnFromTheFrameHeld) {
    video::VideoSource source;
    ASSERT_TRUE(open(source));
    std::vector<std::pair<int, int>> moves;  // from, to
    for (int keyframe : kKeyframes) {
        moves.insert(moves.end(),
                     {
                         {keyframe - 5, keyframe + 1},   // ahead over a keyframe
                         {keyframe + 1, keyframe + 10},  // ahead, no keyframe between
                         {keyframe - 3, keyframe - 1},   // ahead up to a keyframe
                         {keyframe - 1, keyframe + 5},   // ahead from just before one
                         {keyframe + 20, keyframe + 2},  // back among frames just decoded
                         {keyframe + 2, keyframe - 2},   // back over a keyframe
                         {kFrames - 5, keyframe},        // far back
                         {3, keyframe + 15},             // far ahead
                     });
    }
    for (const auto& [from, to] : moves) {
        ASSERT_GE(seekCost(source, from), 0) << "seek to " << from;
        const int cost = seekCost(source, to);
        EXPECT_GE(cost, 0) << "seek from " << from << " to " << to << " shows another frame";
        EXPECT_LE(cost, mostFramesFor(from, to)) << "seek from " << from << " to " << to;
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, SeekCost,
                         testing::Combine(testing::ValuesIn(kCostClips),
                                          testing::ValuesIn(kDecoderThreads)),
                         [](const testing::TestParamInfo<std::tuple<CostClip, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "Threads" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
