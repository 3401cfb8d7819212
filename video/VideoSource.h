#pragma once

#include "video/BackgroundIndex.h"
#include "video/DecodedSample.h"
#include "video/FillBehind.h"
#include "video/FrameRef.h"
#include "video/HdrSignal.h"
#include "video/Orientation.h"
#include "video/PixelLayout.h"
#include "video/Planes.h"
#include "video/RecentFrames.h"

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace video {

class Decoder;

// A video file seen as a sequence of frames numbered from 0 in presentation order.
// A seek lands exactly on the frame asked for: every frame's timestamp is indexed, a
// seek starts decoding at the last keyframe shown at or before the target (or decodes on
// from the frame it holds when no keyframe lies between) and decodes forward until the
// decoded frame carries the target's own timestamp.
// Opening decodes the first frame at once and indexes the file on a thread of its own;
// the first call that needs the index (a seek other than to the first frame) waits for it.
// Until the index is done, a file whose container does not list its frames reports a
// provisional frame count (frameCountKnown() is false).
// A seek decodes whole only the few frames before its target a decoder may reorder (the
// frames no other frame refers to before them are dropped); the frames a step back
// reaches are then decoded behind it by a decoder of their own (FillBehind), and a step
// back there waits for them rather than seeking again.
// The last frames decoded in a row (about 2 s of the video, at most kRecentBytes) are kept,
// so a seek back among them costs no decoding: those converted as their pictures at the size
// they were delivered at, the others as decoded frames (at most kRecentDecodedBytes of them,
// unless pictures are delivered at full size: then decoded frames are all that is kept).
class VideoSource {
public:
    VideoSource();
    ~VideoSource();
    VideoSource(const VideoSource&) = delete;
    VideoSource& operator=(const VideoSource&) = delete;

    bool open(const std::string& path);  // false when the file is not a decodable video (no message
                                         // printed: the caller prints)
    bool isOpened() const;
    // One line about a file opened all the same (a raw file that is not a whole number
    // of frames), "" when there is none.
    std::string openNotice() const;
    std::string openError()
        const;  // why the last open() failed, in plain words ("" when it did not fail)
    int width()
        const;  // the video's own picture size, turned the way it is shown (0 when not opened)
    int height() const;
    // The width divided by the height a player shows the picture at: turned, and with the
    // shape of its pixels applied (a 720 x 576 picture of 16:9 gives 1.78). 0 when not opened.
    double displayAspectRatio() const;
    int frameCount() const;  // the true number of frames the file presents (0 when not opened);
                             // provisional while !frameCountKnown()
    bool frameCountKnown() const;  // frameCount() is final (false when not opened)
    int finalFrameCount()
        const;  // frameCount(), waiting for the index when the count is not final yet
    bool seek(int frameIndex);  // afterwards read() delivers frame frameIndex (presentation order,
                                // from 0); false when frameIndex is outside 0..frameCount()-1 or
                                // cannot be reached
    bool read(cv::Mat& picture);
    bool read(
        cv::Mat& picture,
        FrameRef& decoded);  // and the frame as decoded (decodedFrame())  // the next frame,
                             // continuous, in the pixel layout set (BGR unless set otherwise);
                             // false and an empty mat past the end or on a decode error
    bool grab();  // decode the next frame without converting it (frames skipped at high speed)
    bool retrieve(cv::Mat& picture);  // convert the frame of the last grab()
    // The planes of the frame of the last grab(), as decoded (unturned, in the codec's own
    // pixel format and bit depth) or converted to `target` (see Planes).
    bool retrievePlanes(Planes& planes, const PlanesFormat& target = {});
    // Decoding threads of the files opened from now on (0, the default: as many as cores).
    // FFmpeg's frame threads may pair the pictures after a broken frame with the wrong
    // timestamps; one thread decodes such a file the same way every time.
    void setDecoderThreads(int threads);
    void setPixelLayout(PixelLayout layout);  // of the pictures read() and retrieve() deliver
    // How the pictures of an HDR video (PQ or HLG) are made: through this tone curve into
    // BT.709 standard range (none, the default: the signal shown as it is).
    void setToneCurve(ToneCurve curve);
    ToneCurve toneCurve() const { return curve_; }
    // The HDR transfer of the video (from its first frame; none for standard range), and the
    // peak its curve maps to white, with a notice when its metadata was absurd.
    HdrTransfer hdrTransfer() const { return opened_ ? transfer_ : HdrTransfer::none; }
    const SignalPeak& signalPeak() const { return peak_; }
    // Why a frame of this HDR video could not be tone-mapped (it was shown as its signal):
    // the first reason since the file was opened or the curve set; "" while none failed.
    // May be asked while another thread reads.
    std::string toneMappingFailure() const;
    // Pictures wider or taller than this are delivered shrunk to it on that axis (the size
    // they are shown at, say); 0 or less: no bound on that axis.
    void setLargestPictureSize(int width, int height);
    // Frames a player reads beyond the one it shows (the next update's, read ahead): the
    // frames kept for stepping back then cover these too, so a step back still reaches
    // the whole 2 s before the frame shown.
    void setFramesReadAhead(int frames);
    // The decoder's own values of pixel (x, y) of frame `frameIndex` as shown (turned):
    // false when the frame is not among those kept (the frame last read always is) or the
    // pixel lies outside the picture.
    bool decodedSample(int frameIndex, int x, int y, DecodedSample& sample) const;
    // Component `component` of that frame as decoded, at its own resolution (see planeOf);
    // false as decodedSample() is, or when the frame has no such component.
    bool decodedPlane(int frameIndex, int component, DecodedPlane& plane) const;
    // Whether the pictures of the last 2 s are kept for stepping back (the default); a
    // reader that only goes forward keeps none, and decodes without filling that memory.
    void setKeepRecentFrames(bool keep);
    int nextFrameIndex() const;  // index of the frame the next read()/grab() delivers
    // The frame of the last grab() as decoded (unturned; orientation() turns it): a new
    // reference to it, taken before retrieve() lets it go. Empty when nothing was grabbed,
    // or when the frame was delivered from a picture kept in its place.
    FrameRef decodedFrame() const;
    // Frame `frameIndex` as decoded while it is at hand without decoding (the frame the
    // decoder holds, or one kept as decoded); empty otherwise.
    FrameRef decodedFrame(int frameIndex) const;
    // How the stored frames are turned to be shown.
    const Orientation& orientation() const;

    // Presentation times in seconds, counted from the first frame shown, as the file's own
    // timestamps give them (not frame numbers over a frame rate). They come from the frame
    // index: until timesKnown(), frameTime() and frameAtTime() wait for it; from then on
    // they may be asked while another thread reads frames.
    bool timesKnown() const;
    double frameTime(int frameIndex) const;  // frames outside the file are clamped to it
    // The frame whose presentation interval, from its own time to the next frame's, holds
    // `seconds`; before the first frame the first, after the last frame's time the last
    // (-1 when the file has no frames). Timestamps a container rounds (Matroska's
    // milliseconds) count as the times they stand for: a frame stamped up to a step later
    // than `seconds` holds it.
    int frameAtTime(double seconds) const;
    // Frames per second: the stream's average rate, else one from the timestamps (waiting
    // for them); 0 when neither is known.
    double frameRate() const;
    int64_t framesDecoded()
        const;  // frames decoded since this source was made: the cost of seeks and reads
    // Frames decoded behind seeks' targets since this source was made (on their own
    // thread, after the seek has delivered its frame).
    int64_t framesDecodedBehind() const { return behind_.framesDecoded(); }
    void release();

    // The bound of the frames kept for seeking back, in bytes, of the decoded frames among
    // them (a fast play skips them unconverted; the frames read ahead are among them), and
    // what is kept now.
    static constexpr std::size_t kRecentBytes = std::size_t{256} << 20;
    static constexpr std::size_t kRecentDecodedBytes = std::size_t{64} << 20;
    std::size_t recentBytes() const { return recent_.bytes(); }
    int recentFrames() const { return recent_.size(); }

private:
    double timeSlack() const;  // how far short of a frame's timestamp a time may fall
    const FrameIndex& index() const { return indexing_.wait(); }
    const FrameIndex& times() const;  // the index, without joining its thread once it is built
    void settlePosition();
    bool decodeFromKeyframe(const FrameIndex::Keyframe& key, int frameIndex);
    bool decodeForwardTo(int frameIndex);
    bool decodeForwardDropping(int frameIndex, double decodedWhole);
    bool rewind();
    void remember();
    bool deliverDecoded(int expected);
    RecentFrames::Shape pictureShape() const {
        return {largest_, layout_, transfer_ == HdrTransfer::none ? ToneCurve::none : curve_};
    }
    void pictureShapeChanged();
    void limitRecentFrames();  // the frames kept: kRecentSeconds, the frame shown, those read ahead
    std::size_t decodedBytesKept() const;  // the bound on the decoded frames kept
    int framesKeptBefore() const;          // before a seek's target, the frames a step back reaches
    int framesReorderedMargin() const;     // those a decoder may hold back, and some slack
    double secondsKeptBefore() const;      // before a seek's target, the part decoded whole
    double secondsReordered() const;       // the part a seek itself decodes whole
    // Starts decoding the frames a step back reaches before the frame held, from `key`.
    void fillBehind(const FrameIndex::Keyframe& key);
    // Adds the frames decoded behind to those kept: waiting for them when `frameIndex`
    // is among them, else only when they are done.
    void adoptFilled(int frameIndex);

    std::string path_;
    PixelLayout layout_ = PixelLayout::bgr;
    ToneCurve curve_ = ToneCurve::none;
    HdrTransfer transfer_ = HdrTransfer::none;
    SignalPeak peak_;
    cv::Size largest_;
    int framesReadAhead_ = 0;
    bool keepRecent_ = true;
    std::unique_ptr<Decoder> decoder_;
    mutable BackgroundIndex indexing_;
    bool opened_ = false;
    std::string openError_;
    int width_ = 0;
    int height_ = 0;
    double displayAspectRatio_ = 0;
    double secondsPerTimestamp_ = 0;  // the stream's time base
    double streamFrameRate_ = 0;      // the stream's average frame rate (0: not given)
    int containerFrameCount_ = -1;    // the container's own count while the index is being built
    int estimatedFrameCount_ = 1;     // from the container's duration, when it has no count
    // The frame the decoder holds (-1 before the first); when `held_` is set, the next
    // grab() delivers it without decoding (open and seek decode their frame to verify it).
    int current_ = -1;
    bool held_ = false;
    // Frames decoded in a row up to current_; while `replay_` is not -1 the next grab()
    // delivers kept frame replay_ instead of decoding.
    RecentFrames recent_;
    int replay_ = -1;
    // While not -1: frames skipped_ .. current_ - 1 failed to decode and the next grab()
    // reports frame skipped_ as unreadable; current_ is held to be delivered after them.
    int skipped_ = -1;
    // The frame retrieve() converts (none after a failed grab, or when only its picture is
    // kept) and its index.
    const AVFrame* grabbed_ = nullptr;
    int grabbedIndex_ = -1;
    bool lost_ = false;  // a seek failed: nothing is delivered until the next good seek
    // current_ has been checked against the index: until then it counts the frames decoded
    // from the start of the file.
    bool positionSettled_ = false;
    int threads_ = 0;  // the decoders' threads
    // Last: its thread reads the index, so it stops before anything else goes.
    FillBehind behind_;
};

}  // namespace video
