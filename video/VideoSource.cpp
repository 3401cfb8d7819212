#include "video/VideoSource.h"

#include "video/Decoder.h"
#include "video/InputFile.h"
#include "video/Limits.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace video {
namespace {

// How much of the video the pictures kept for stepping back cover.
constexpr double kRecentSeconds = 2.0;
constexpr double kAssumedFrameRate = 30;  // for files that do not state theirs
constexpr int kMostFramesReordered = 16;  // a decoder holds back at most this many frames
// Frames more than the stream declares it reorders, kept whole before a seek's target: a
// codec may find it must hold back more than the headers said.
constexpr int kReorderSlack = 2;

// The frame shown and the frames of the kRecentSeconds before it.
int recentFramesFor(double frameRate) {
    double rate = frameRate > 0 ? frameRate : kAssumedFrameRate;
    // Clamped before it becomes an int: a broken file can state any rate at all.
    return static_cast<int>(std::clamp(std::ceil(rate * kRecentSeconds) + 1, 2.0, 500.0));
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
    // A frame too large to decode, when no frame could be, is why the file is refused.
    const cv::Size size = first ? decoder_->pictureSizeOf(first) : decoder_->refusedPictureSize();
    const bool hasPicture = Decoder::hasPicture(first);
    if (!hasPicture || !pictureWithinBounds(size.width, size.height)) {
        const bool tooLarge = size.width > 0 && !pictureWithinBounds(size.width, size.height);
        const std::string reason = !fileOpened ? decoder_->openError()
                                   : tooLarge  ? tooLargeError(size.width, size.height)
                                   : !first    ? "no frame can be decoded"
                                               : "picture format not supported";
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
    width_ = size.width;
    height_ = size.height;
    transfer_ = hdrTransferOf(first);
    if (transfer_ != HdrTransfer::none) peak_ = signalPeakOf(first, decoder_->input().stream());
    decoder_->setToneMapping(curve_, peak_.nits);
    displayAspectRatio_ = decoder_->displayAspectRatioOf(first);
    secondsPerTimestamp_ = av_q2d(decoder_->input().stream()->time_base);
    streamFrameRate_ = decoder_->frameRate();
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

void VideoSource::setKeepRecentFrames(bool keep) {
    keepRecent_ = keep;
    if (opened_) limitRecentFrames();
}

void VideoSource::limitRecentFrames() {
    // Without stepping back, the frame held and the one before it are enough.
    const int frames = keepRecent_ ? recentFramesFor(decoder_->frameRate()) + framesReadAhead_ : 2;
    recent_.setLimits(frames, kRecentBytes, decodedBytesKept());
}

// Pictures shown at full size (zoomed, or reading pixels) are no smaller than the decoded
// frames, which are then what is kept: for the whole 2 s, within kRecentBytes.
std::size_t VideoSource::decodedBytesKept() const {
    const bool fullSize = largest_.width <= 0 || largest_.height <= 0;
    return fullSize ? kRecentBytes : kRecentDecodedBytes;
}

// The frames before a seek's target that a step back reaches without decoding: those the
// recent frames keep as decoded frames (about 21 at 1080p unless pictures are shown at
// full size), measured on the frame the decoder holds (none: by the number of frames).
int VideoSource::framesKeptBefore() const {
    const double rate = decoder_->frameRate() > 0 ? decoder_->frameRate() : kAssumedFrameRate;
    int frames = keepRecent_ ? recentFramesFor(rate) : 2;
    const AVFrame* held = decoder_->frame();
    std::size_t frameBytes = 0;
    for (int i = 0; held && i < AV_NUM_DATA_POINTERS && held->buf[i]; ++i)
        frameBytes += held->buf[i]->size;
    if (frameBytes > 0)
        frames = std::min(frames, static_cast<int>(decodedBytesKept() / frameBytes) + 1);
    return frames;
}

// The frames the stream reorders, and kReorderSlack more (at most 16, the most a decoder
// may hold back): decoded whole before a frame wanted, no frame due for showing there is
// dropped as one that comes earlier. Were the margin ever short, a frame kept for
// stepping back would be missing (a step back to it decodes), or the target itself: the
// seek then decodes from the start, still exactly.
int VideoSource::framesReorderedMargin() const {
    return std::min(kMostFramesReordered, decoder_->framesReordered() + kReorderSlack);
}

double VideoSource::secondsKeptBefore() const {
    const double rate = decoder_->frameRate() > 0 ? decoder_->frameRate() : kAssumedFrameRate;
    return std::min(kRecentSeconds, (framesKeptBefore() + framesReorderedMargin()) / rate);
}

double VideoSource::secondsReordered() const {
    const double rate = decoder_->frameRate() > 0 ? decoder_->frameRate() : kAssumedFrameRate;
    return std::min(kRecentSeconds, framesReorderedMargin() / rate);
}

void VideoSource::fillBehind(const FrameIndex::Keyframe& key) {
    if (!keepRecent_ || recent_.empty() || current_ < 0) return;
    const int end = recent_.first();
    // Decoding from the keyframe reaches no frame before it (a file of keyframes alone,
    // a raw file: a step back decodes one frame anyway).
    const int first =
        std::max({0, current_ - framesKeptBefore() + 1, index().frameAt(key.timestamp)});
    if (first >= end) return;  // the frames a step back reaches are kept already
    FillBehind::Job job;
    job.path = path_;
    job.threads = threads_;
    job.index = &index();
    job.key = key;
    job.first = first;
    job.end = end;
    job.decodedWhole = secondsKeptBefore();
    job.target = index().timestampOf(current_);
    behind_.start(std::move(job));
}

void VideoSource::adoptFilled(int frameIndex) {
    if (recent_.empty() || !behind_.fills(frameIndex, recent_.first())) return;
    int first = 0;
    std::vector<AVFrame*> frames;
    if (behind_.take(first, frames)) recent_.addBefore(first, frames);
}

void VideoSource::setPixelLayout(PixelLayout layout) {
    layout_ = layout;
    pictureShapeChanged();
}

std::string VideoSource::toneMappingFailure() const { return decoder_->toneMappingFailure(); }

void VideoSource::setToneCurve(ToneCurve curve) {
    curve_ = curve;
    decoder_->setToneMapping(curve_, peak_.nits);
    pictureShapeChanged();
}

void VideoSource::setLargestPictureSize(int width, int height) {
    largest_ = cv::Size(width, height);
    if (opened_) limitRecentFrames();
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

std::string VideoSource::openNotice() const { return opened_ ? decoder_->input().notice() : ""; }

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
    if (!lost_ && replay_ < 0 && held_ && current_ == frameIndex) {
        skipped_ = -1;
        return true;  // already there (the first frame after open): no need to wait for the index
    }
    // A frame outside the video leaves the position as it was.
    if (frameIndex < 0 || frameIndex >= index().frameCount()) return false;
    skipped_ = -1;
    settlePosition();
    if (!lost_) adoptFilled(frameIndex);
    // Among the frames just decoded (a step back): deliver the kept pictures up to the
    // decoder's own frame, then decode on from there.
    if (!lost_ && recent_.deliversFrom(frameIndex, pictureShape()) && recent_.last() == current_) {
        replay_ = frameIndex;
        return true;
    }
    replay_ = -1;
    behind_.cancel();  // the frames kept are about to change

    FrameIndex::Keyframe key{};
    const bool hasKeyframe = index().keyframeToReach(frameIndex, key);
    // Ahead with no keyframe after the next frame: decoding on costs no more frames than
    // starting again at the keyframe. Near enough, every frame on the way is decoded
    // whole and kept; farther, those behind come from the keyframe (fillBehind).
    if (!lost_ && current_ >= 0 && current_ < frameIndex) {
        const bool keyframeAhead = hasKeyframe && key.timestamp > index().timestampOf(current_ + 1);
        const bool near = frameIndex - current_ <= framesKeptBefore();
        if (!keyframeAhead &&
            decodeForwardDropping(frameIndex, near ? secondsKeptBefore() : secondsReordered())) {
            if (!near && hasKeyframe && !index().countsFrames()) fillBehind(key);
            return true;
        }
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
    if (held_ && !positionSettled_ && (indexing_.ready() || decoder_->decodeErrors() > 0)) {
        // The frame held since open is frame 0 only when no frame before it was lost (a
        // broken or undecodable packet): its timestamp tells, and the frames it came after
        // read as failures in their place.
        const int counted = current_;
        settlePosition();
        if (current_ > counted) {
            skipped_ = counted;
            return grab();
        }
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
            return deliverDecoded(expected);
        }
    }
    settlePosition();
    // The next frame in presentation order; frames the index does not show (cut away by an
    // edit list) are passed over. Frames that failed to decode are not replaced by the
    // next one: each of them reads as a failure in its place, then the next is delivered.
    while (decoder_->decodeNext()) {
        int frame = index().frameAfter(current_, decoder_->timestamp());
        if (frame <= current_) continue;
        const int expected = current_ + 1;
        current_ = frame;
        return deliverDecoded(expected);
    }
    current_ = frameCount();
    return false;
}

// The decoder's frame is frame current_ and the caller expected frame `expected`. When
// frames were lost in between, the decoded one is held and the first lost one reads as a
// failure in its place; otherwise it is the frame grabbed.
bool VideoSource::deliverDecoded(int expected) {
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

bool VideoSource::retrievePlanes(Planes& planes, const PlanesFormat& target) {
    return grabbed_ && decoder_->toPlanes(grabbed_, planes, target);
}

bool VideoSource::read(cv::Mat& picture) {
    if (grab()) return retrieve(picture);
    picture.release();
    return false;
}

bool VideoSource::read(cv::Mat& picture, FrameRef& decoded) {
    const bool grabbed = grab();
    decoded = decodedFrame();  // before retrieve() lets the decoded frame go
    if (grabbed) return retrieve(picture);
    picture.release();
    return false;
}

bool VideoSource::decodedSample(int frameIndex, int x, int y, DecodedSample& sample) const {
    if (!opened_ || lost_) return false;
    const AVFrame* frame = recent_.find(frameIndex);
    return frame && sampleOf(frame, decoder_->orientation(), x, y, sample);
}

FrameRef VideoSource::decodedFrame() const { return FrameRef(grabbed_); }

FrameRef VideoSource::decodedFrame(int frameIndex) const {
    if (!opened_ || lost_ || frameIndex < 0) return {};
    if (const AVFrame* kept = recent_.find(frameIndex)) return FrameRef(kept);
    // The decoder's own frame, unless a replay or a lost frame stands between.
    if (frameIndex == current_ && replay_ < 0 && skipped_ < 0) return FrameRef(decoder_->frame());
    return {};
}

const Orientation& VideoSource::orientation() const { return decoder_->orientation(); }

bool VideoSource::decodedPlane(int frameIndex, int component, DecodedPlane& plane) const {
    if (!opened_ || lost_) return false;
    const AVFrame* frame = recent_.find(frameIndex);
    return frame && planeOf(frame, decoder_->orientation(), component, plane);
}

int VideoSource::nextFrameIndex() const {
    if (!opened_) return 0;
    if (lost_) return frameCount();
    if (replay_ >= 0) return replay_;
    if (skipped_ >= 0) return skipped_;
    return held_ ? current_ : current_ + 1;
}

const FrameIndex& VideoSource::times() const {
    if (const FrameIndex* built = indexing_.finished()) return *built;
    return index();
}

bool VideoSource::timesKnown() const { return opened_ && indexing_.ready(); }

double VideoSource::frameTime(int frameIndex) const {
    if (!opened_) return 0;
    const FrameIndex& frames = times();
    if (frames.frameCount() == 0) return 0;
    const int frame = std::clamp(frameIndex, 0, frames.frameCount() - 1);
    return static_cast<double>(frames.timestampOf(frame) - frames.timestampOf(0)) *
           secondsPerTimestamp_;
}

int VideoSource::frameAtTime(double seconds) const {
    if (!opened_) return -1;
    const FrameIndex& frames = times();
    if (frames.frameCount() == 0 || secondsPerTimestamp_ <= 0) return -1;
    const double slack = timeSlack();
    const double steps = std::floor((seconds + slack) / secondsPerTimestamp_);
    if (!(steps >= 0)) return 0;  // before the first frame (or not a time at all)
    const double limit = std::min(steps + static_cast<double>(frames.timestampOf(0)), 9.0e18);
    return std::max(0, frames.lastFrameAtOrBefore(static_cast<int64_t>(limit)));
}

// A time made by adding up frame durations may fall a rounding error short of the frame it
// means: a nanosecond of slack. A time base holding no whole number of steps a frame
// (Matroska's milliseconds at 30 frames/s) has each timestamp rounded to a step: a time
// counted from one frame's timestamp may then fall up to a step short of a later frame's
// (frame 1 at 33 ms and 1/30 s more make 66.3 ms; frame 2 is stamped 67 ms), so a step more
// (at most a tenth of a frame).
double VideoSource::timeSlack() const {
    constexpr double rounding = 1e-9;
    const double rate = frameRate();
    if (rate <= 0) return rounding;
    const double stepsPerFrame = 1 / (rate * secondsPerTimestamp_);
    const bool whole = std::abs(stepsPerFrame - std::round(stepsPerFrame)) < 1e-6;
    return whole ? rounding : rounding + std::min(secondsPerTimestamp_, 0.1 / rate);
}

double VideoSource::frameRate() const {
    if (!opened_) return 0;
    if (streamFrameRate_ > 0) return streamFrameRate_;
    const FrameIndex& frames = times();
    const int count = frames.frameCount();
    if (count < 2) return 0;
    const double span = frameTime(count - 1);
    return span > 0 ? (count - 1) / span : 0;
}

void VideoSource::setDecoderThreads(int threads) {
    threads_ = threads;
    decoder_->setThreads(threads);
}

int64_t VideoSource::framesDecoded() const { return decoder_->framesDecoded(); }

void VideoSource::release() {
    behind_.stop();  // before the index it reads goes
    indexing_.cancel();
    decoder_->close();
    path_.clear();
    opened_ = false;
    openError_.clear();
    width_ = height_ = 0;
    displayAspectRatio_ = 0;
    secondsPerTimestamp_ = streamFrameRate_ = 0;
    transfer_ = HdrTransfer::none;
    peak_ = SignalPeak();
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
    const double decodedWhole = secondsReordered();  // measured on the frame held now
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
    if (!decodeForwardDropping(frameIndex, decodedWhole)) return false;
    fillBehind(key);
    return true;
}

// Frames more than `decodedWhole` seconds before the target need not be shown: those no
// frame refers to are dropped, not decoded. Frames numbered by counting them must all be decoded.
bool VideoSource::decodeForwardDropping(int frameIndex, double decodedWhole) {
    if (!index().countsFrames())
        decoder_->dropUnreferencedFramesUntil(decodedWhole, index().timestampOf(frameIndex));
    const bool reached = decodeForwardTo(frameIndex);
    decoder_->dropNoMoreFrames();
    return reached;
}

// Decodes until the decoder holds frame `frameIndex`; false when a later frame (or the end)
// comes first.
bool VideoSource::decodeForwardTo(int frameIndex) {
    held_ = false;
    while (decoder_->decodeNext()) {
        int frame = index().frameAfter(current_, decoder_->timestamp());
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
