#include "video/FrameIndex.h"

#include "video/InputFile.h"
#include "video/Limits.h"

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

namespace video {
namespace {

// Seek points tried at keyframes before the one decoding starts at, when seeks land past it.
constexpr int kEarlierSeekPoints = 3;

bool earlier(const FrameIndex::Keyframe& a, const FrameIndex::Keyframe& b) {
    return a.timestamp < b.timestamp;
}

}  // namespace

bool FrameIndex::build(InputFile& input, const std::atomic<bool>* cancelled) {
    if (input.isRaw()) return buildRaw(input);
    struct Packet {
        int64_t pts;
        int64_t dts;
        int64_t position;
        int flags;
    };
    std::vector<Packet> packets;
    AVPacket* packet = av_packet_alloc();
    if (!packet) return false;
    // A file of more frames than a source numbers is cut short there (memory stays bounded).
    while ((!cancelled || !*cancelled) && packets.size() < static_cast<size_t>(kMaxFrames) &&
           av_read_frame(input.format(), packet) >= 0) {
        if (packet->stream_index == input.streamIndex())
            packets.push_back({packet->pts, packet->dts, packet->pos, packet->flags});
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // A file cut short ends with a packet cut short: it does not decode into a frame.
    // (When it is the only packet, the frame it gave on opening is the one frame.)
    if (packets.size() > 1 && (packets.back().flags & AV_PKT_FLAG_CORRUPT)) packets.pop_back();

    // AVI keeps no presentation times for B-frames, only the packet order: its frames are
    // then numbered by decoding timestamp (see Decoder::countFrames).
    countsFrames_ = std::any_of(packets.begin(), packets.end(), [](const Packet& p) {
        return p.pts == AV_NOPTS_VALUE && p.dts != AV_NOPTS_VALUE;
    });
    timestamps_.clear();
    keyframes_.clear();
    for (const Packet& p : packets) {
        int64_t timestamp = countsFrames_ || p.pts == AV_NOPTS_VALUE ? p.dts : p.pts;
        if (timestamp == AV_NOPTS_VALUE) continue;
        // A keyframe hidden by an edit list is still where decoding of the frames after it starts.
        if (p.flags & AV_PKT_FLAG_KEY) keyframes_.push_back({timestamp, p.dts, p.position});
        // Packets an edit list cuts away are decoded as references but never shown.
        if (!(p.flags & AV_PKT_FLAG_DISCARD)) timestamps_.push_back(timestamp);
    }

    // Packets come in decoding order; frames are shown in timestamp order. Two frames that a
    // muxer gave one timestamp are two frames all the same: a full decode delivers both.
    std::sort(timestamps_.begin(), timestamps_.end());
    std::sort(keyframes_.begin(), keyframes_.end(), earlier);
    return !timestamps_.empty();
}

// Every frame of a raw file is a keyframe of the same size, stamped with its number (as
// the demuxer stamps it): the index is known without reading the file.
bool FrameIndex::buildRaw(const InputFile& input) {
    countsFrames_ = false;
    const int frames = input.rawFrameCount();
    timestamps_.resize(frames);
    keyframes_.resize(frames);
    for (int i = 0; i < frames; ++i) {
        timestamps_[i] = i;
        keyframes_[i] = {i, i, i * input.rawFrameBytes()};
    }
    return frames > 0;
}

int FrameIndex::frameAt(int64_t timestamp) const {
    auto found = std::lower_bound(timestamps_.begin(), timestamps_.end(), timestamp);
    if (found == timestamps_.end() || *found != timestamp) return -1;
    return static_cast<int>(found - timestamps_.begin());
}

int FrameIndex::frameAfter(int previous, int64_t timestamp) const {
    const int first = frameAt(timestamp);
    const bool sharedWithPrevious =
        first >= 0 && previous >= first && previous + 1 < frameCount() &&
        timestamps_[previous] == timestamp && timestamps_[previous + 1] == timestamp;
    return sharedWithPrevious ? previous + 1 : first;
}

int FrameIndex::lastFrameAtOrBefore(int64_t timestamp) const {
    auto after = std::upper_bound(timestamps_.begin(), timestamps_.end(), timestamp);
    return static_cast<int>(after - timestamps_.begin()) - 1;
}

bool FrameIndex::keyframeAtOrBefore(int64_t timestamp, Keyframe& key) const {
    auto after =
        std::upper_bound(keyframes_.begin(), keyframes_.end(), Keyframe{timestamp, 0, 0}, earlier);
    if (after == keyframes_.begin()) return false;
    key = *(after - 1);
    return true;
}

bool FrameIndex::keyframeToReach(int frame, Keyframe& key) const {
    const int64_t target = timestamps_[frame];
    const bool shared = (frame > 0 && timestamps_[frame - 1] == target) ||
                        (frame + 1 < frameCount() && timestamps_[frame + 1] == target);
    return (shared && keyframeAtOrBefore(target - 1, key)) || keyframeAtOrBefore(target, key);
}

bool FrameIndex::keyframeBefore(int64_t keyTimestamp, Keyframe& previous) const {
    auto at = std::lower_bound(keyframes_.begin(), keyframes_.end(), Keyframe{keyTimestamp, 0, 0},
                               earlier);
    if (at == keyframes_.begin()) return false;
    previous = *(at - 1);
    return true;
}

std::vector<int64_t> FrameIndex::seekPointsFor(const Keyframe& key) const {
    std::vector<int64_t> points = {key.timestamp};
    if (key.decodingTimestamp != AV_NOPTS_VALUE && key.decodingTimestamp < key.timestamp)
        points.push_back(key.decodingTimestamp);
    Keyframe previous = key;
    for (int i = 0; i < kEarlierSeekPoints && keyframeBefore(previous.timestamp, previous); ++i) {
        bool decodedFirst = previous.decodingTimestamp != AV_NOPTS_VALUE &&
                            previous.decodingTimestamp < previous.timestamp;
        points.push_back(decodedFirst ? previous.decodingTimestamp : previous.timestamp);
    }
    return points;
}

}  // namespace video
