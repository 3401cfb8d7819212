#include "metrics/FramePairs.h"

#include <future>

namespace metrics {

namespace {

// Brings `source` to `frame` and decodes it, unless it is `delivered`, the frame it
// delivered last; `delivered` then names the frame whose picture the source holds (-1: none).
bool deliver(video::VideoSource& source, int frame, int& delivered) {
    if (frame == delivered) return true;
    delivered = -1;
    if (source.nextFrameIndex() != frame && !source.seek(frame)) return false;
    if (!source.grab()) return false;
    delivered = frame;
    return true;
}

}  // namespace

bool FramePairs::open(const std::string& path1, const std::string& path2) {
    stopReading();
    error_.clear();
    // Read forward only: no pictures kept for stepping back.
    source1_.setKeepRecentFrames(false);
    source2_.setKeepRecentFrames(false);
    // Both files open (and start indexing) at once.
    auto opening = std::async(std::launch::async, [&] { return source2_.open(path2); });
    const bool opened1 = source1_.open(path1);
    const bool opened2 = opening.get();
    if (!opened1)
        error_ = "cannot read " + path1 + ": " + source1_.openError();
    else if (!opened2)
        error_ = "cannot read " + path2 + ": " + source2_.openError();
    notices_.clear();
    for (const auto& [source, path] :
         {std::make_pair(&source1_, &path1), std::make_pair(&source2_, &path2)})
        if (!source->openNotice().empty()) notices_.push_back(*path + ": " + source->openNotice());
    return opened1 && opened2;
}

void FramePairs::stopReading() {
    // Video 2's thread may be waiting for video 1's format: video 1's stops first.
    decoding1_.stop();
    decoding2_.stop();
}

FramePairs::Read FramePairs::readDecoded(video::Planes& planes1, video::Planes& planes2,
                                         int& frame1, int& frame2) {
    if (!decoding1_.running()) {
        decoding1_.start(source1_, readAhead_, nullptr);
        // The second in the first's format and size, so that the two can be compared.
        decoding2_.start(source2_, readAhead_, [this](int sequence, video::PlanesFormat& format) {
            return decoding1_.formatOf(sequence, format);
        });
    }
    const DecodingThread::Frame first = decoding1_.next(planes1);
    const DecodingThread::Frame second = decoding2_.next(planes2);
    frame1 = first.frame;
    frame2 = second.frame;
    using Status = DecodingThread::Status;
    if (first.status == Status::end || second.status == Status::end) return Read::end;
    if (first.status == Status::unreadable || second.status == Status::unreadable)
        return Read::unreadable;
    return Read::pair;
}

bool FramePairs::seek(int frame1, int frame2) {
    stopReading();
    delivered1_ = delivered2_ = -1;
    auto seeking = std::async(std::launch::async, [&] { return source2_.seek(frame2); });
    const bool seeked1 = source1_.seek(frame1);
    return seeking.get() && seeked1;
}

FramePairs::Read FramePairs::read(video::Planes& planes1, video::Planes& planes2, int& frame1,
                                  int& frame2) {
    delivered1_ = delivered2_ = -1;
    if (readAhead_ > 0) return readDecoded(planes1, planes2, frame1, frame2);
    frame1 = source1_.nextFrameIndex();
    frame2 = source2_.nextFrameIndex();
    if (frame1 >= source1_.frameCount() || frame2 >= source2_.frameCount()) return Read::end;
    // Video 2 is decoded on a helper thread while video 1 is decoded here.
    auto grabbing = std::async(std::launch::async, [&] { return source2_.grab(); });
    const bool grabbed1 = source1_.grab();
    const bool grabbed2 = grabbing.get();
    if (!grabbed1 || !grabbed2) {
        const bool ended = source1_.nextFrameIndex() >= source1_.frameCount() ||
                           source2_.nextFrameIndex() >= source2_.frameCount();
        return ended ? Read::end : Read::unreadable;
    }
    if (!source1_.retrievePlanes(planes1)) return Read::unreadable;
    // The second in the first's format and size, so that the two can be compared.
    if (!source2_.retrievePlanes(planes2, planes1.format)) return Read::unreadable;
    return Read::pair;
}

FramePairs::Read FramePairs::readPair(int frame1, int frame2, video::Planes& planes1,
                                      video::Planes& planes2) {
    if (frame1 < 0 || frame2 < 0 || frame1 >= source1_.frameCount() ||
        frame2 >= source2_.frameCount())
        return Read::end;
    stopReading();
    const bool new1 = frame1 != delivered1_, new2 = frame2 != delivered2_;
    auto reading =
        std::async(std::launch::async, [&] { return deliver(source2_, frame2, delivered2_); });
    const bool read1 = deliver(source1_, frame1, delivered1_);
    const bool read2 = reading.get();
    if (!read1 || !read2) return Read::unreadable;
    if (new1 && !source1_.retrievePlanes(planes1)) {
        delivered1_ = -1;
        return Read::unreadable;
    }
    // The second in the first's format and size, so that the two can be compared.
    if ((new1 || new2) && !source2_.retrievePlanes(planes2, planes1.format)) {
        delivered2_ = -1;
        return Read::unreadable;
    }
    return Read::pair;
}

}  // namespace metrics
