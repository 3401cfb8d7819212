#include "video/Decoder.h"

#include "video/Limits.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace video {

// The codec's frame allocation: a frame larger than the bounds (a damaged or crafted frame
// header claiming a huge picture in the middle of a stream) is refused before the codec
// allocates and decodes it, and its size kept for the message. The size checked is the
// picture's, as the frames the source delivers are checked. Frames go into memory
// backed by huge pages where the kernel allows (FramePool). Called on the codec's own
// threads when it decodes with several.
int Decoder::allocateFrame(AVCodecContext* codec, AVFrame* frame, int flags) {
    Decoder* decoder = static_cast<Decoder*>(codec->opaque);
    if (!pictureWithinBounds(codec->width, codec->height)) {
        decoder->refusedWidth_ = codec->width;
        decoder->refusedHeight_ = codec->height;
        return AVERROR(EINVAL);
    }
    if (decoder->framePool_.allocate(codec, frame)) return 0;
    return avcodec_default_get_buffer2(codec, frame, flags);
}

Decoder::~Decoder() { close(); }

bool Decoder::open(const std::string& path) {
    close();
    openError_.clear();
    if (!input_.open(path)) {
        openError_ = input_.openError();
        return false;
    }
    const AVCodecParameters* parameters = input_.stream()->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    codec_ = codec ? avcodec_alloc_context3(codec) : nullptr;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!codec_ || !frame_ || !packet_ || avcodec_parameters_to_context(codec_, parameters) < 0) {
        close();
        openError_ = codec ? "not enough memory" : "codec not supported";
        return false;
    }
    codec_->pkt_timebase = input_.stream()->time_base;
    codec_->thread_count = threads_;
    codec_->max_pixels = kMaxPicturePixels;  // a broken header never makes it allocate more
    codec_->opaque = this;
    codec_->get_buffer2 = allocateFrame;
    if (avcodec_open2(codec_, codec, nullptr) < 0) {
        close();
        openError_ = "codec not supported";
        return false;
    }
    // The way the picture is shown (phones store it as the camera saw it and say how it is turned).
    std::size_t matrixBytes = 0;
    const uint8_t* matrix =
        av_stream_get_side_data(input_.stream(), AV_PKT_DATA_DISPLAYMATRIX, &matrixBytes);
    const bool wholeMatrix = matrix && matrixBytes >= 9 * sizeof(int32_t);
    converter_.setOrientation(Orientation::fromDisplayMatrix(
        wholeMatrix ? reinterpret_cast<const int32_t*>(matrix) : nullptr));
    return true;
}

void Decoder::close() {
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    input_.close();
    draining_ = false;
    packetPending_ = false;
    haveFrame_ = false;
    started_ = false;
    framesDelivered_ = 0;
    dropping_ = false;
    refusedWidth_ = refusedHeight_ = 0;
}

void Decoder::dropUnreferencedFramesUntil(double seconds, int64_t timestamp) {
    const AVRational timeBase = input_.stream() ? input_.stream()->time_base : AVRational{0, 1};
    if (!codec_ || timeBase.num <= 0 || timestamp == AV_NOPTS_VALUE) return;
    dropping_ = true;
    dropUntil_ = timestamp - static_cast<int64_t>(seconds / av_q2d(timeBase));
}

void Decoder::dropNoMoreFrames() {
    dropping_ = false;
    if (codec_) codec_->skip_frame = AVDISCARD_DEFAULT;
}

bool Decoder::decodeNext() {
    haveFrame_ = false;
    if (!codec_) return false;
    for (;;) {
        int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) {
            ++framesDecoded_;
            timestamp_ = frame_->best_effort_timestamp;
            countedTimestamp_ = firstDecodingTimestamp_ + framesDelivered_++;
            haveFrame_ = timestamp() != AV_NOPTS_VALUE;
            if (haveFrame_) return true;
            continue;  // an untimed frame cannot be placed: skip it
        }
        if (received == AVERROR_EOF || draining_) return false;
        if (received != AVERROR(EAGAIN)) ++decodeErrors_;
        // Otherwise the decoder wants input (or rejected broken data): feed it the next packet.
        const bool pending = packetPending_;
        packetPending_ = false;
        if (!pending && !readPacket()) {
            draining_ = true;
            avcodec_send_packet(codec_, nullptr);  // flush the frames still held back
            continue;
        }
        if (packet_->stream_index == input_.streamIndex()) {
            if (!started_) {
                started_ = true;
                firstDecodingTimestamp_ =
                    packet_->dts != AV_NOPTS_VALUE ? packet_->dts : packet_->pts;
            }
            if (dropping_) {
                const int64_t at = packet_->dts != AV_NOPTS_VALUE ? packet_->dts : packet_->pts;
                if (at == AV_NOPTS_VALUE || at >= dropUntil_)
                    dropNoMoreFrames();
                else
                    codec_->skip_frame = AVDISCARD_NONREF;
            }
            // A broken packet is skipped; the next may decode.
            const int sent = avcodec_send_packet(codec_, packet_);
            if (sent < 0 && sent != AVERROR(EAGAIN)) ++decodeErrors_;
        }
        av_packet_unref(packet_);
    }
}

bool Decoder::seekBefore(int64_t timestamp) {
    if (!codec_) return false;
    haveFrame_ = false;
    draining_ = false;
    started_ = false;
    framesDelivered_ = 0;
    dropNoMoreFrames();
    if (packetPending_) av_packet_unref(packet_);
    packetPending_ = false;
    avcodec_flush_buffers(codec_);
    // A raw file's frame n is at byte n times the frame's size: the demuxer is sent there.
    if (input_.isRaw())
        return timestamp >= 0 && timestamp < input_.rawFrameCount() &&
               av_seek_frame(input_.format(), input_.streamIndex(),
                             timestamp * input_.rawFrameBytes(), AVSEEK_FLAG_BYTE) >= 0;
    return av_seek_frame(input_.format(), input_.streamIndex(), timestamp, AVSEEK_FLAG_BACKWARD) >=
           0;
}

bool Decoder::readPacket() {
    if (av_read_frame(input_.format(), packet_) < 0) return false;
    // The bytes after a raw file's last whole frame are no frame: the file ends there.
    if (input_.isRaw() &&
        (packet_->size < input_.rawFrameBytes() || packet_->pts >= input_.rawFrameCount())) {
        av_packet_unref(packet_);
        return false;
    }
    return true;
}

namespace {

enum class Place { before, at, after };

// Where a packet lies against a keyframe's packet: found by the decoding timestamp and the
// position in the file, as far as both the packet and the keyframe have them.
Place placeOf(const AVPacket& packet, const FrameIndex::Keyframe& key) {
    const bool byTime = packet.dts != AV_NOPTS_VALUE && key.decodingTimestamp != AV_NOPTS_VALUE;
    const bool byPosition = packet.pos >= 0 && key.position >= 0;
    const bool sameTime = !byTime || packet.dts == key.decodingTimestamp;
    const bool samePosition = !byPosition || packet.pos == key.position;
    if ((packet.flags & AV_PKT_FLAG_KEY) && (byTime || byPosition) && sameTime && samePosition)
        return Place::at;
    if (byTime) return packet.dts < key.decodingTimestamp ? Place::before : Place::after;
    // Small frames may start in the same block of the file as the keyframe, before it.
    if (byPosition) return packet.pos <= key.position ? Place::before : Place::after;
    return Place::after;  // cannot tell: the caller starts somewhere it can
}

}  // namespace

bool Decoder::skipTo(const FrameIndex::Keyframe& key) {
    if (!codec_) return false;
    if (packetPending_) av_packet_unref(packet_);
    packetPending_ = false;
    while (readPacket()) {
        if (packet_->stream_index == input_.streamIndex()) {
            const Place place = placeOf(*packet_, key);
            if (place == Place::at) {
                packetPending_ = true;
                return true;
            }
            if (place == Place::after) {
                av_packet_unref(packet_);
                return false;
            }
        }
        av_packet_unref(packet_);
    }
    return false;
}

double Decoder::frameRate() const {
    const AVStream* stream = input_.stream();
    if (!stream || stream->avg_frame_rate.num <= 0 || stream->avg_frame_rate.den <= 0) return 0;
    return av_q2d(stream->avg_frame_rate);
}

int Decoder::framesReordered() const {
    if (!codec_) return 0;
    const AVStream* stream = input_.stream();
    const int declared = stream ? stream->codecpar->video_delay : 0;
    return std::max(codec_->has_b_frames, declared);
}

cv::Size Decoder::pictureSizeOf(const AVFrame* frame) const {
    return frame ? converter_.orientation().shownSize(cv::Size(frame->width, frame->height))
                 : cv::Size();
}

double Decoder::displayAspectRatioOf(const AVFrame* frame) const {
    if (!frame || frame->width <= 0 || frame->height <= 0) return 0;
    // The container's word first (usually the one set on purpose), then the codec's.
    auto valid = [](AVRational ratio) { return ratio.num > 0 && ratio.den > 0; };
    const AVStream* stream = input_.stream();
    AVRational pixelShape{1, 1};
    if (stream && valid(stream->sample_aspect_ratio))
        pixelShape = stream->sample_aspect_ratio;
    else if (valid(frame->sample_aspect_ratio))
        pixelShape = frame->sample_aspect_ratio;
    else if (stream && valid(stream->codecpar->sample_aspect_ratio))
        pixelShape = stream->codecpar->sample_aspect_ratio;
    const double stored = frame->width * av_q2d(pixelShape) / frame->height;
    return converter_.orientation().transpose ? 1 / stored : stored;
}

bool Decoder::hasPicture(const AVFrame* frame) {
    return frame && frame->width > 0 && frame->height > 0 &&
           sws_isSupportedInput(static_cast<AVPixelFormat>(frame->format)) > 0;
}

bool Decoder::toBgr(cv::Mat& bgr) { return toBgr(frame(), bgr); }

bool Decoder::toPicture(const AVFrame* frame, cv::Mat& picture, PixelLayout layout, cv::Size size) {
    return converter_.convert(frame, picture, layout, size);
}

}  // namespace video
