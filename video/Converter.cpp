#include "video/Converter.h"
#include "video/EnumField.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace video {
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
std::size_t spareBytesAfter(const cv::Mat& m) {
    if (!m.u || !m.u->data || m.data < m.u->data) return 0;
    const std::size_t used =
        static_cast<std::size_t>(m.data - m.u->data) + m.total() * m.elemSize();
    return m.u->size > used ? m.u->size - used : 0;
}

void allocateWithSpareRows(cv::Mat& picture, int width, int height, int type) {
    const bool reusable = picture.rows == height && picture.cols == width &&
                          picture.type() == type && picture.isContinuous() &&
                          spareBytesAfter(picture) >= kConverterOverrun;
    if (reusable) return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * CV_ELEM_SIZE(type);
    const int spareRows = static_cast<int>((kConverterOverrun + rowBytes - 1) / rowBytes);
    cv::Mat buffer(height + spareRows, width, type);
    picture = buffer.rowRange(0, height);  // whole rows: still continuous
}

// The colour matrix of a file that does not name one: what players assume, BT.709
// for high definition (from 1280 x 720 up), BT.601 for standard definition.
int guessedMatrix(int width, int height) {
    return width >= 1280 || height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
}

int matrixOf(const AVFrame* frame) {
    switch (numberIn(frame->colorspace)) {
        case AVCOL_SPC_BT709: return SWS_CS_ITU709;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M: return SWS_CS_ITU601;
        case AVCOL_SPC_FCC: return SWS_CS_FCC;
        case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:  // the converter knows the non-constant form only: the closest it
                                   // has
            return SWS_CS_BT2020;
        default: return guessedMatrix(frame->width, frame->height);
    }
}

// The frame's pixel format as the converter should read it, its colour matrix and range.
// The old full-range ("J") formats are read as their plain twins with the range said
// outright. RGB pictures have no matrix (-1): their colours are copied as they are.
void describeSource(const AVFrame* frame, int& format, int& matrix, bool& fullRange) {
    format = frame->format;
    fullRange = numberIn(frame->color_range) == AVCOL_RANGE_JPEG;
    switch (format) {
        case AV_PIX_FMT_YUVJ420P:
            format = AV_PIX_FMT_YUV420P;
            fullRange = true;
            break;
        case AV_PIX_FMT_YUVJ422P:
            format = AV_PIX_FMT_YUV422P;
            fullRange = true;
            break;
        case AV_PIX_FMT_YUVJ444P:
            format = AV_PIX_FMT_YUV444P;
            fullRange = true;
            break;
        case AV_PIX_FMT_YUVJ440P:
            format = AV_PIX_FMT_YUV440P;
            fullRange = true;
            break;
        case AV_PIX_FMT_YUVJ411P:
            format = AV_PIX_FMT_YUV411P;
            fullRange = true;
            break;
        default: break;
    }
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    const bool rgb = !descriptor ||
                     (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) ||
                     format == AV_PIX_FMT_XYZ12LE || format == AV_PIX_FMT_XYZ12BE;
    matrix = rgb ? -1 : matrixOf(frame);
}

}  // namespace

Converter::~Converter() { sws_freeContext(context_); }

void Converter::setToneMapping(ToneCurve curve, double peakNits) {
    curve_ = curve;
    peakNits_ = peakNits;
    toneMappingFailed_.store(false, std::memory_order_release);
}

bool Converter::Setup::operator==(const Setup& other) const {
    return width == other.width && height == other.height && format == other.format &&
           toWidth == other.toWidth && toHeight == other.toHeight && toFormat == other.toFormat &&
           flags == other.flags && matrix == other.matrix && fullRange == other.fullRange;
}

bool Converter::prepare(const Setup& setup) {
    if (context_ && setup == setup_) return true;
    sws_freeContext(context_);
    setup_ = setup;
    context_ =
        sws_getContext(setup.width, setup.height, static_cast<AVPixelFormat>(setup.format),
                       setup.toWidth, setup.toHeight, static_cast<AVPixelFormat>(setup.toFormat),
                       setup.flags, nullptr, nullptr, nullptr);
    if (!context_) return false;
    if (setup.matrix >= 0) {
        // RGB output has no matrix or range of its own: full range, the default table.
        const int* rgbTable = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(context_, sws_getCoefficients(setup.matrix),
                                 setup.fullRange ? 1 : 0, rgbTable, 1, 0, 1 << 16, 1 << 16);
    }
    return true;
}

bool Converter::convert(const AVFrame* frame, cv::Mat& picture, PixelLayout layout, cv::Size size) {
    if (!frame || frame->width <= 0 || frame->height <= 0) {
        picture.release();
        return false;
    }
    const cv::Size own = orientation_.shownSize(cv::Size(frame->width, frame->height));
    const cv::Size shown(size.width > 0 ? size.width : own.width,
                         size.height > 0 ? size.height : own.height);
    // Converted as stored (the shown size turned back), turned afterwards.
    const cv::Size unturnedSize = orientation_.shownSize(shown);
    const bool fourBytes = layout == PixelLayout::bgrx;
    const int type = fourBytes ? CV_8UC4 : CV_8UC3;

    // HDR frames through the tone mapping chain, at the size shown; a frame the chain cannot
    // take is shown as its signal.
    if (curve_ != ToneCurve::none && hdrTransferOf(frame) != HdrTransfer::none) {
        cv::Mat& target = orientation_.turnsNothing() ? picture : unturned_;
        allocateWithSpareRows(target, unturnedSize.width, unturnedSize.height, type);
        if (toneMapper_.map(frame, curve_, peakNits_, target)) {
            if (!orientation_.turnsNothing()) {
                allocateWithSpareRows(picture, shown.width, shown.height, type);
                orientation_.apply(unturned_, picture);
            }
            return true;
        }
        if (!toneMappingFailed_.load(std::memory_order_relaxed)) {
            toneMappingFailure_ = toneMapper_.error();
            toneMappingFailed_.store(true, std::memory_order_release);
        }
    }

    Setup setup;
    setup.width = frame->width;
    setup.height = frame->height;
    describeSource(frame, setup.format, setup.matrix, setup.fullRange);
    setup.toWidth = unturnedSize.width;
    setup.toHeight = unturnedSize.height;
    // The fourth byte of BGRA is not used: the picture is opaque.
    setup.toFormat = fourBytes ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
    // Shrinking averages the pixels each new one covers (no aliasing of fine detail);
    // enlarging, or converting at the same size, interpolates smoothly.
    const bool shrinking = unturnedSize.width < frame->width || unturnedSize.height < frame->height;
    setup.flags = shrinking ? SWS_AREA : SWS_BICUBIC;
    if (!prepare(setup)) {
        picture.release();
        return false;
    }
    if (orientation_.turnsNothing()) {
        convertUnturned(frame, picture, unturnedSize, type);
        return true;
    }
    convertUnturned(frame, unturned_, unturnedSize, type);
    allocateWithSpareRows(picture, shown.width, shown.height, type);
    orientation_.apply(unturned_, picture);
    return true;
}

void Converter::convertUnturned(const AVFrame* frame, cv::Mat& picture, cv::Size size, int type) {
    allocateWithSpareRows(picture, size.width, size.height, type);
    const int blockWidth = (size.width + kConverterBlock - 1) / kConverterBlock * kConverterBlock;
    const bool throughWideRows = blockWidth != size.width;
    if (throughWideRows) allocateWithSpareRows(wideRows_, blockWidth, size.height, type);
    cv::Mat& target = throughWideRows ? wideRows_ : picture;
    uint8_t* planes[] = {target.data};
    int strides[] = {static_cast<int>(target.step)};
    sws_scale(context_, frame->data, frame->linesize, 0, frame->height, planes, strides);
    if (throughWideRows)
        wideRows_.colRange(0, size.width)
            .copyTo(picture);  // same size and type: the buffer is kept
}

}  // namespace video
