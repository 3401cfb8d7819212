#include "video/Decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace video {

Decoder::~Decoder() { close(); }

bool Decoder::open(const std::string& path)
{
    close();
    if (!input_.open(path))
        return false;
    const AVCodecParameters* parameters = input_.stream()->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    codec_ = codec ? avcodec_alloc_context3(codec) : nullptr;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!codec_ || !frame_ || !packet_ || avcodec_parameters_to_context(codec_, parameters) < 0) {
        close();
        return false;
    }
    codec_->pkt_timebase = input_.stream()->time_base;
    codec_->thread_count = threads_;
    if (avcodec_open2(codec_, codec, nullptr) < 0) {
        close();
        return false;
    }
    return true;
}

void Decoder::close()
{
    sws_freeContext(converter_);
    converter_ = nullptr;
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    input_.close();
    draining_ = false;
    packetPending_ = false;
    haveFrame_ = false;
    started_ = false;
    framesDelivered_ = 0;
}

bool Decoder::decodeNext()
{
    haveFrame_ = false;
    if (!codec_)
        return false;
    for (;;) {
        int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) {
            ++framesDecoded_;
            timestamp_ = frame_->best_effort_timestamp;
            countedTimestamp_ = firstDecodingTimestamp_ + framesDelivered_++;
            haveFrame_ = timestamp() != AV_NOPTS_VALUE;
            if (haveFrame_)
                return true;
            continue;  // an untimed frame cannot be placed: skip it
        }
        if (received == AVERROR_EOF || draining_)
            return false;
        // Otherwise the decoder wants input (or rejected broken data): feed it the next packet.
        const bool pending = packetPending_;
        packetPending_ = false;
        if (!pending && av_read_frame(input_.format(), packet_) < 0) {
            draining_ = true;
            avcodec_send_packet(codec_, nullptr);  // flush the frames still held back
            continue;
        }
        if (packet_->stream_index == input_.streamIndex()) {
            if (!started_) {
                started_ = true;
                firstDecodingTimestamp_ = packet_->dts != AV_NOPTS_VALUE ? packet_->dts : packet_->pts;
            }
            avcodec_send_packet(codec_, packet_);  // a broken packet is skipped; the next may decode
        }
        av_packet_unref(packet_);
    }
}

bool Decoder::seekBefore(int64_t timestamp)
{
    if (!codec_)
        return false;
    haveFrame_ = false;
    draining_ = false;
    started_ = false;
    framesDelivered_ = 0;
    if (packetPending_)
        av_packet_unref(packet_);
    packetPending_ = false;
    avcodec_flush_buffers(codec_);
    return av_seek_frame(input_.format(), input_.streamIndex(), timestamp, AVSEEK_FLAG_BACKWARD) >= 0;
}

namespace {

enum class Place { before, at, after };

// Where a packet lies against a keyframe's packet: found by the decoding timestamp and the
// position in the file, as far as both the packet and the keyframe have them.
Place placeOf(const AVPacket& packet, const FrameIndex::Keyframe& key)
{
    const bool byTime = packet.dts != AV_NOPTS_VALUE && key.decodingTimestamp != AV_NOPTS_VALUE;
    const bool byPosition = packet.pos >= 0 && key.position >= 0;
    const bool sameTime = !byTime || packet.dts == key.decodingTimestamp;
    const bool samePosition = !byPosition || packet.pos == key.position;
    if ((packet.flags & AV_PKT_FLAG_KEY) && (byTime || byPosition) && sameTime && samePosition)
        return Place::at;
    if (byTime)
        return packet.dts < key.decodingTimestamp ? Place::before : Place::after;
    // Small frames may start in the same block of the file as the keyframe, before it.
    if (byPosition)
        return packet.pos <= key.position ? Place::before : Place::after;
    return Place::after;  // cannot tell: the caller starts somewhere it can
}

}  // namespace

bool Decoder::skipTo(const FrameIndex::Keyframe& key)
{
    if (!codec_)
        return false;
    if (packetPending_)
        av_packet_unref(packet_);
    packetPending_ = false;
    while (av_read_frame(input_.format(), packet_) >= 0) {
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

namespace {

// swscale's vector code converts whole blocks of pixels and, for widths that are
// not a multiple of its block, writes past the end of a row: into the next row,
// which is converted afterwards, and past the last row into whatever follows the
// buffer. The picture therefore lies at the top of a buffer with spare rows.
constexpr std::size_t kConverterOverrun = 256;

// The same vector code, given rows exactly as wide as the picture, converts only
// the whole blocks of a row and leaves the pixels after the last one as they were
// (wrong colours at the right edge). Pictures whose width is not a multiple of
// the block are converted into wider rows and copied from there.
constexpr int kConverterBlock = 16;

/// Bytes of the matrix's allocation that lie after its last row. (A view of the
/// top rows keeps the whole allocation's dataend, so the end is computed.)
std::size_t spareBytesAfter(const cv::Mat& m)
{
    if (!m.u || !m.u->data || m.data < m.u->data)
        return 0;
    const std::size_t used = static_cast<std::size_t>(m.data - m.u->data) + m.total() * m.elemSize();
    return m.u->size > used ? m.u->size - used : 0;
}

void allocateWithSpareRows(cv::Mat& picture, int width, int height, int type)
{
    const bool reusable = picture.rows == height && picture.cols == width && picture.type() == type &&
                          picture.isContinuous() && spareBytesAfter(picture) >= kConverterOverrun;
    if (reusable)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * CV_ELEM_SIZE(type);
    const int spareRows = static_cast<int>((kConverterOverrun + rowBytes - 1) / rowBytes);
    cv::Mat buffer(height + spareRows, width, type);
    picture = buffer.rowRange(0, height);  // whole rows: still continuous
}

}  // namespace

double Decoder::frameRate() const
{
    const AVStream* stream = input_.stream();
    if (!stream || stream->avg_frame_rate.num <= 0 || stream->avg_frame_rate.den <= 0)
        return 0;
    return av_q2d(stream->avg_frame_rate);
}

int Decoder::widthOf(const AVFrame* frame) { return frame ? frame->width : 0; }

int Decoder::heightOf(const AVFrame* frame) { return frame ? frame->height : 0; }

bool Decoder::hasPicture(const AVFrame* frame)
{
    return frame && frame->width > 0 && frame->height > 0 &&
           sws_isSupportedInput(static_cast<AVPixelFormat>(frame->format)) > 0;
}

bool Decoder::toBgr(cv::Mat& bgr) { return toBgr(frame(), bgr); }

bool Decoder::toPicture(const AVFrame* frame, cv::Mat& picture, PixelLayout layout, cv::Size size)
{
    if (!frame || frame->width <= 0 || frame->height <= 0) {
        picture.release();
        return false;
    }
    const bool fourBytes = layout == PixelLayout::bgrx;
    const int width = size.width > 0 ? size.width : frame->width;
    const int height = size.height > 0 ? size.height : frame->height;
    // Shrinking averages the pixels each new one covers (no aliasing of fine detail);
    // enlarging, or converting at the same size, interpolates smoothly. The fourth byte
    // of BGRA is not used: the picture is opaque.
    const bool shrinking = width < frame->width || height < frame->height;
    converter_ = sws_getCachedContext(converter_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                      width, height, fourBytes ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24,
                                      shrinking ? SWS_AREA : SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!converter_) {
        picture.release();
        return false;
    }
    const int type = fourBytes ? CV_8UC4 : CV_8UC3;
    allocateWithSpareRows(picture, width, height, type);
    const int blockWidth = (width + kConverterBlock - 1) / kConverterBlock * kConverterBlock;
    const bool throughWideRows = blockWidth != width;
    if (throughWideRows)
        allocateWithSpareRows(wideRows_, blockWidth, height, type);
    cv::Mat& target = throughWideRows ? wideRows_ : picture;
    uint8_t* planes[] = {target.data};
    int strides[] = {static_cast<int>(target.step)};
    sws_scale(converter_, frame->data, frame->linesize, 0, frame->height, planes, strides);
    if (throughWideRows)
        wideRows_.colRange(0, width).copyTo(picture);  // same size and type: the buffer is kept
    return true;
}

}  // namespace video
