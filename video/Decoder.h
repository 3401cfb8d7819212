#pragma once

#include "video/Converter.h"
#include "video/FrameIndex.h"
#include "video/FramePool.h"
#include "video/InputFile.h"
#include "video/PixelLayout.h"
#include "video/PlanesConverter.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <cstdint>
#include <string>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace video {

// Decodes the video stream of a file frame after frame, in presentation order, and
// converts a decoded frame to BGR, shown the way the file says (its colours, its
// turn). It knows timestamps, not frame numbers.
class Decoder {
public:
    Decoder() = default;
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool open(const std::string& path);
    // Decoding threads of the files opened from now on; 0: as many as cores.
    void setThreads(int threads) {
        threads_ = threads;
        converter_.setThreads(threads);
    }
    // How HDR frames are converted (see Converter::setToneMapping).
    void setToneMapping(ToneCurve curve, double peakNits) {
        converter_.setToneMapping(curve, peakNits);
    }
    std::string toneMappingFailure() const { return converter_.toneMappingFailure(); }
    void close();
    // Why the last open() failed, in plain words ("not found", "codec not supported", ...).
    const std::string& openError() const { return openError_; }
    const InputFile& input() const { return input_; }

    // Decodes the next frame; false at the end of the stream or when nothing more decodes.
    bool decodeNext();
    // Frames the codec has delivered since this decoder was made (those skipped over on the
    // way to a seek target included): what a seek or a play costs in decoding.
    int64_t framesDecoded() const { return framesDecoded_; }
    // Packets or frames the codec refused as broken, over the decoder's whole life.
    int64_t decodeErrors() const { return decodeErrors_; }
    // The size of the last frame the codec was refused room for since open(): larger than
    // the bounds of Limits.h (0 x 0 when none was).
    cv::Size refusedPictureSize() const { return {refusedWidth_, refusedHeight_}; }
    // The presentation timestamp of the frame decodeNext() delivered last.
    int64_t timestamp() const { return countingFrames_ ? countedTimestamp_ : timestamp_; }

    // For streams without presentation timestamps (B-frames in AVI): a frame's timestamp is
    // then the decoding timestamp of the first packet decoded since opening or seeking
    // (a keyframe, shown first) plus the number of frames delivered since.
    void countFrames(bool counting) { countingFrames_ = counting; }

    // Moves the demuxer to the keyframe at or before `timestamp` (as the container finds it)
    // and forgets the decoder's state. False when the container cannot seek there.
    bool seekBefore(int64_t timestamp);
    // Until a packet decoded `seconds` before `timestamp` or later comes, the codec drops
    // the frames no other frame refers to instead of decoding them: a seek far past its
    // keyframe reaches its target sooner, and every frame from there on is decoded.
    // Ends by itself, at dropNoMoreFrames(), or at the next seekBefore() or open().
    void dropUnreferencedFramesUntil(double seconds, int64_t timestamp);
    void dropNoMoreFrames();
    // Reads on, without decoding, to `key`'s own packet, which is then the first one decoded:
    // after seekBefore() or open(), decoding starts exactly at that keyframe. False when a
    // later packet comes first (a seek that landed past it) or the stream ends.
    bool skipTo(const FrameIndex::Keyframe& key);

    // The frame decodeNext() delivered last (nullptr when there is none); valid until the
    // next decodeNext(), seekBefore() or close(). av_frame_clone() keeps it longer.
    const AVFrame* frame() const { return haveFrame_ ? frame_ : nullptr; }
    // The stream's average frame rate (0 when the container does not say).
    double frameRate() const;
    // How many frames the codec holds back to put frames in presentation order, as the
    // stream's headers declare it (0 when not opened); the codec may raise it while it
    // decodes a stream that declares too few.
    int framesReordered() const;

    // A frame's picture size as shown (turned the way the file says; pixels as stored, not
    // stretched to square); hasPicture() is false for a frame toBgr() cannot convert.
    cv::Size pictureSizeOf(const AVFrame* frame) const;
    // How the stored pictures are turned to be shown.
    const Orientation& orientation() const { return converter_.orientation(); }
    static bool hasPicture(const AVFrame* frame);
    // The width a player shows a frame at divided by its height: turned, and with the
    // shape of its pixels (the sample aspect ratio) applied. 0 without a frame.
    double displayAspectRatioOf(const AVFrame* frame) const;

    // Converts the frame decodeNext() delivered last into a continuous CV_8UC3 BGR matrix.
    bool toBgr(cv::Mat& bgr);
    // Converts a frame of this stream (the last one or one kept from before) into a
    // continuous matrix of the given layout (CV_8UC3 or CV_8UC4), turned the way the file
    // is shown, at the frame's own size (pictureSizeOf) or resampled to `size` (shrunk by
    // averaging the pixels each new one covers).
    bool toBgr(const AVFrame* frame, cv::Mat& bgr) {
        return toPicture(frame, bgr, PixelLayout::bgr);
    }
    bool toPicture(const AVFrame* frame, cv::Mat& picture, PixelLayout layout, cv::Size size = {});
    // Copies a frame's planes as decoded (unturned), or converts them to `target`.
    bool toPlanes(const AVFrame* frame, Planes& planes, const PlanesFormat& target = {}) {
        return planesConverter_.convert(frame, planes, target);
    }

private:
    static int allocateFrame(AVCodecContext* codec, AVFrame* frame, int flags);
    // The next packet of the file into packet_; false at its end (or a raw file's last
    // whole frame).
    bool readPacket();

    FramePool framePool_;  // room for the codec's frames
    InputFile input_;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    Converter converter_;
    PlanesConverter planesConverter_;
    std::string openError_;
    bool draining_ = false;
    bool packetPending_ = false;  // packet_ holds the packet to decode next (see skipTo())
    bool haveFrame_ = false;
    int64_t timestamp_ = 0;
    bool countingFrames_ = false;
    int64_t countedTimestamp_ = 0;
    int64_t firstDecodingTimestamp_ = 0;  // of the first packet since opening or seeking
    int64_t framesDelivered_ = 0;         // since opening or seeking
    int64_t framesDecoded_ = 0;           // over the decoder's whole life
    int64_t decodeErrors_ = 0;
    bool started_ = false;  // a packet has been decoded since opening or seeking
    int threads_ = 0;
    bool dropping_ = false;  // see dropUnreferencedFramesUntil()
    int64_t dropUntil_ = 0;
    std::atomic<int> refusedWidth_{0}, refusedHeight_{0};  // see refusedPictureSize()
};

}  // namespace video
