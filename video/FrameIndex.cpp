#include "video/FrameIndex.h"

#include "video/InputFile.h"

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

namespace video {
namespace {

bool earlier(const FrameIndex::Keyframe& a, const FrameIndex::Keyframe& b) { return a.timestamp < b.timestamp; }

}  // namespace

bool FrameIndex::build(InputFile& input, const std::atomic<bool>* cancelled)
{
    timestamps_.clear();
    keyframes_.clear();
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return false;
    while ((!cancelled || !*cancelled) && av_read_frame(input.format(), packet) >= 0) {
        if (packet->stream_index == input.streamIndex()) {
            int64_t timestamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            bool timed = timestamp != AV_NOPTS_VALUE;
            // A keyframe hidden by an edit list is still where decoding of the frames after it starts.
            if (timed && (packet->flags & AV_PKT_FLAG_KEY))
                keyframes_.push_back({timestamp, packet->dts != AV_NOPTS_VALUE ? packet->dts : timestamp});
            // Packets an edit list cuts away are decoded as references but never shown.
            if (timed && !(packet->flags & AV_PKT_FLAG_DISCARD))
                timestamps_.push_back(timestamp);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);

    // Packets come in decoding order; frames are shown in timestamp order.
    std::sort(timestamps_.begin(), timestamps_.end());
    timestamps_.erase(std::unique(timestamps_.begin(), timestamps_.end()), timestamps_.end());
    std::sort(keyframes_.begin(), keyframes_.end(), earlier);
    return !timestamps_.empty();
}

int FrameIndex::frameAt(int64_t timestamp) const
{
    auto found = std::lower_bound(timestamps_.begin(), timestamps_.end(), timestamp);
    if (found == timestamps_.end() || *found != timestamp)
        return -1;
    return static_cast<int>(found - timestamps_.begin());
}

FrameIndex::Keyframe FrameIndex::keyframeAtOrBefore(int64_t timestamp) const
{
    auto after = std::upper_bound(keyframes_.begin(), keyframes_.end(), Keyframe{timestamp, 0}, earlier);
    return after == keyframes_.begin() ? Keyframe{timestamp, timestamp} : *(after - 1);
}

bool FrameIndex::keyframeBefore(int64_t keyTimestamp, Keyframe& previous) const
{
    auto at = std::lower_bound(keyframes_.begin(), keyframes_.end(), Keyframe{keyTimestamp, 0}, earlier);
    if (at == keyframes_.begin())
        return false;
    previous = *(at - 1);
    return true;
}

int64_t FrameIndex::firstShownFrom(int64_t timestamp) const
{
    auto found = std::lower_bound(timestamps_.begin(), timestamps_.end(), timestamp);
    return found == timestamps_.end() ? timestamps_.back() : *found;
}

}  // namespace video
