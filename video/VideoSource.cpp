#include "video/VideoSource.h"

#include "video/Decoder.h"
#include "video/InputFile.h"

#include <algorithm>
#include <cmath>

namespace video {
namespace {

// How much of the video the pictures kept for stepping back cover.
constexpr double kRecentSeconds = 2.0;
constexpr double kAssumedFrameRate = 30;  // for files that do not state theirs

// The frame shown and the frames of the kRecentSeconds before it.
int recentFramesFor(double frameRate) {
    double rate = frameRate > 0 ? frameRate : kAssumedFrameRate;
    return std::clamp(static_cast<int>(std::ceil(rate * kRecentSeconds)) + 1, 2, 500);
}

}  // namespace

VideoSource::VideoSource() : decoder_(std::make_unique<Decoder>()) {}

VideoSource::~VideoSource() = default;

bool VideoSource::open(const std::string& path) {
    release();
    path_ = path;
    decoder_->countFrames(false);
    // The first frame is decoded to know the file is a video and the frames' size; it is
    // converted only when read.
    const bool fileOpened = rewind();
    const AVFrame* first = fileOpened && decoder_->decodeNext() ? decoder_->frame() : nullptr;
    if (!first || !Decoder::hasPicture(first)) {
        const std::string reason = !fileOpened ? decoder_->openError()
                                   : first     ? "picture format not supported"
                                               : "no frame can be decoded";
        release();
        openError_ = reason;
        return false;
    }
    // The first frame decoded from the start is frame 0; settlePosition() checks it
    // against the index once there is one.
    current_ = 0;
    held_ = true;
    positionSettled_ = false;
    limitRecentFrames();
    remember();
    const cv::Size shown = decoder_->pictureSizeOf(first);
    width_ = shown.width;
    height_ = shown.height;
    displayAspectRatio_ = decoder_->displayAspectRatioOf(first);
    containerFrameCount_ = decoder_->input().indexedFrameCount();
    estimatedFrameCount_ = decoder_->input().estimatedFrameCount();
    indexing_.start(path);
    opened_ = true;
    return true;
}

void VideoSource::setFramesReadAhead(int frames) {
    framesReadAhead_ = std::max(0, frames);
    if (opened_) limitRecentFrames();
}

void VideoSource::limitRecentFrames() {
    recent_.setLimits(recentFramesFor(decoder_->frameRate()) + framesReadAhead_, kRecentBytes,
                      kRecentDecodedBytes);
}

void VideoSource::setPixelLayout(PixelLayout layout) {
    layout_ = layout;
    pictureShapeChanged();
}

void VideoSource::setLargestPictureSize(int width, int height) {
    largest_ = cv::Size(width, height);
    pictureShapeChanged();
}

// Pictures kept at the old size or layout are of no use now: a step back among frames
// under way that reaches one of them decodes again.
void VideoSource::pictureShapeChanged() {
    if (replay_ < 0 || recent_.deliversFrom(replay_, pictureShape())) return;
    const int next = replay_;
    replay_ = -1;
    seek(next);
}

bool VideoSource::isOpened() const { return opened_; }

int VideoSource::width() const { return opened_ ? width_ : 0; }

int VideoSource::height() const { return opened_ ? height_ : 0; }

double VideoSource::displayAspectRatio() const { return opened_ ? displayAspectRatio_ : 0; }

std::string VideoSource::openError() const { return openError_; }

int VideoSource::frameCount() const {
    if (!opened_) return 0;
    if (indexing_.ready()) return index().frameCount();
    return containerFrameCount_ > 0 ? containerFrameCount_ : estimatedFrameCount_;
}

int VideoSource::finalFrameCount() const {
    if (!opened_ || containerFrameCount_ > 0) return frameCount();
    return index().frameCount();
}

bool VideoSource::frameCountKnown() const {
    return opened_ && (containerFrameCount_ > 0 || indexing_.ready());
}

bool VideoSource::seek(int frameIndex) {
    if (!opened_) return false;
    grabbed_ = nullptr;
    grabbedIndex_ = -1;
    skipped_ = -1;
    if (!lost_ && replay_ < 0 && held_ && current_ == frameIndex)
        return true;  // already there (the first frame after open): no need to wait for the index
    if (frameIndex < 0 || frameIndex >= index().frameCount()) return false;
    settlePosition();
    // Among the frames just decoded (a step back): deliver the kept pictures up to the
    // decoder's own frame, then decode on from there.
    if (!lost_ && recent_.deliversFrom(frameIndex, pictureShape()) && recent_.last() == current_) {
        replay_ = frameIndex;
        return true;
    }
    replay_ = -1;

    const int64_t target = index().timestampOf(frameIndex);
    FrameIndex::Keyframe key{};
    const bool hasKeyframe = index().keyframeAtOrBefore(target, key);
    // Ahead with no keyframe after the next frame: decoding on costs no more frames than
    // starting again at the keyframe.
    if (!lost_ && current_ >= 0 && current_ < frameIndex) {
        const bool keyframeAhead = hasKeyframe && key.timestamp > index().timestampOf(current_ + 1);
        if (!keyframeAhead && decodeForwardTo(frameIndex)) return true;
    }
    // Frames numbered by counting are counted from the start: after a seek, B-frames decoded
    // after their keyframe but shown before it would shift the count.
    if (hasKeyframe && !index().countsFrames() && decodeFromKeyframe(key, frameIndex)) return true;
    // Some containers cannot seek exactly (or at all): decoding from the start always can.
    if (rewind() && decodeForwardTo(frameIndex)) return true;
    lost_ = true;
    held_ = false;
    recent_.clear();
    return false;
}

bool VideoSource::grab() {
    grabbed_ = nullptr;
    grabbedIndex_ = -1;
    if (!opened_ || lost_) return false;
    if (replay_ >= 0) {
        grabbed_ = recent_.find(replay_);
        grabbedIndex_ = replay_;
        if (replay_ < recent_.last()) {
            ++replay_;
        } else {
            replay_ = -1;  // the decoder's own frame has now been delivered
            held_ = false;
        }
        return true;
    }
    if (skipped_ >= 0) {
        // A frame that failed to decode: its read fails, and the position moves past it.
        if (++skipped_ == current_) skipped_ = -1;
        return false;
    }
    if (held_) {
        held_ = false;
        grabbed_ = decoder_->frame();
        grabbedIndex_ = current_;
        return true;
    }
    // Playing on from the start while the index is still being built: frames come in
    // presentation order, so the next one is the next index; settlePosition() checks it.
    if (!positionSettled_ && !indexing_.ready()) {
        const int64_t errorsBefore = decoder_->decodeErrors();
        if (decoder_->decodeNext()) {
            const int expected = current_ + 1;
            current_ = expected;
            if (decoder_->decodeErrors() != errorsBefore) {
                // A broken frame came before this one, so counting cannot tell which frame
                // this is: its timestamp can, once the index is there.
                settlePosition();
                if (current_ < 0) return grab();  // a frame the file does not show
            }
            remember();
            if (current_ > expected) {
                skipped_ = expected;
                held_ = true;
                return grab();
            }
            grabbed_ = decoder_->frame();
            grabbedIndex_ = current_;
            return true;
        }
    }
    settlePosition();
    // The next frame in presentation order; frames the index does not show (cut away by an
    // edit list) are passed over. Frames that failed to decode are not replaced by the
    // next one: each of them reads as a failure in its place, then the next is delivered.
    while (decoder_->decodeNext()) {
        int frame = index().frameAt(decoder_->timestamp());
        if (frame <= current_) continue;
        const int expected = current_ + 1;
        current_ = frame;
        remember();
        if (frame > expected) {
            skipped_ = expected;
            held_ = true;
            return grab();
        }
        grabbed_ = decoder_->frame();
        grabbedIndex_ = current_;
        return true;
    }
    current_ = frameCount();
    return false;
}

bool VideoSource::retrieve(cv::Mat& picture) {
    const RecentFrames::Shape shape = pictureShape();
    if (const cv::Mat* kept = grabbed_ ? nullptr : recent_.pictureOf(grabbedIndex_, shape)) {
        kept->copyTo(picture);
        return true;
    }
    if (!grabbed_) {
        picture.release();
        return false;
    }
    auto bounded = [](int own, int largest) {
        return largest > 0 && largest < own ? largest : own;
    };
    const cv::Size own = decoder_->pictureSizeOf(grabbed_);
    const cv::Size size(bounded(own.width, largest_.width), bounded(own.height, largest_.height));
    if (!decoder_->toPicture(grabbed_, picture, layout_, size)) return false;
    // The picture takes the place of the decoded frame among the frames kept: a fraction
    // of its size. A second retrieve() of this frame delivers the picture kept.
    recent_.keepPicture(grabbedIndex_, picture, shape);
    if (recent_.pictureOf(grabbedIndex_, shape)) grabbed_ = nullptr;
    return true;
}

bool VideoSource::read(cv::Mat& picture) {
    if (grab()) return retrieve(picture);
    picture.release();
    return false;
}

int VideoSource::nextFrameIndex() const {
    if (!opened_) return 0;
    if (lost_) return frameCount();
    if (replay_ >= 0) return replay_;
    if (skipped_ >= 0) return skipped_;
    return held_ ? current_ : current_ + 1;
}

void VideoSource::setDecoderThreads(int threads) { decoder_->setThreads(threads); }

int64_t VideoSource::framesDecoded() const { return decoder_->framesDecoded(); }

void VideoSource::release() {
    indexing_.cancel();
    decoder_->close();
    path_.clear();
    opened_ = false;
    openError_.clear();
    width_ = height_ = 0;
    displayAspectRatio_ = 0;
    current_ = -1;
    held_ = lost_ = positionSettled_ = false;
    grabbed_ = nullptr;
    replay_ = skipped_ = grabbedIndex_ = -1;
    recent_.clear();
    containerFrameCount_ = -1;
    estimatedFrameCount_ = 1;
}

void VideoSource::settlePosition() {
    decoder_->countFrames(index().countsFrames());
    if (positionSettled_) return;
    positionSettled_ = true;
    if (current_ < 0) return;
    // The frame the decoder holds, found by its own timestamp. Frames kept while they were
    // counted from the start are numbered again from it, or forgotten.
    int counted = current_;
    current_ = index().frameAt(decoder_->timestamp());
    if (current_ != counted) recent_.clear();
    if (current_ < 0) held_ = false;  // a frame the index does not know is not delivered
}

// Decodes from `key`'s own packet to the frame: the least decoding that gives the frame.
// The container is asked to seek to a point at or before the keyframe; the packets between
// that point and the keyframe are read and passed over, not decoded.
bool VideoSource::decodeFromKeyframe(const FrameIndex::Keyframe& key, int frameIndex) {
    bool atKeyframe = false;
    for (int64_t point : index().seekPointsFor(key)) {
        if (decoder_->seekBefore(point) && decoder_->skipTo(key)) {
            atKeyframe = true;
            break;
        }
    }
    // A container that cannot seek there is read from the start, still without decoding.
    if (!atKeyframe && !(rewind() && decoder_->skipTo(key))) return false;
    held_ = false;
    current_ = -1;
    // Frames more than the frames kept for stepping back before the target need not be
    // shown: those no frame refers to are dropped, not decoded.
    decoder_->dropUnreferencedFramesUntil(kRecentSeconds, index().timestampOf(frameIndex));
    const bool reached = decodeForwardTo(frameIndex);
    decoder_->dropNoMoreFrames();
    return reached;
}

// Decodes until the decoder holds frame `frameIndex`; false when a later frame (or the end)
// comes first.
bool VideoSource::decodeForwardTo(int frameIndex) {
    held_ = false;
    while (decoder_->decodeNext()) {
        int frame = index().frameAt(decoder_->timestamp());
        if (frame < 0) continue;  // not a frame the file shows
        current_ = frame;
        remember();
        if (frame < frameIndex) continue;
        if (frame > frameIndex) return false;
        held_ = true;
        lost_ = false;
        return true;
    }
    return false;
}

// Keeps the decoder's frame as frame current_.
void VideoSource::remember() { recent_.add(current_, decoder_->frame()); }

bool VideoSource::rewind() {
    held_ = false;
    current_ = -1;
    positionSettled_ = true;
    return decoder_->open(path_);
}

}  // namespace video
