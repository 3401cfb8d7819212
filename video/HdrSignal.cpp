/*
 * Reads a frame's HDR transfer and peak brightness, names and cycles the tone curves, and converts
 * decoded samples to light in cd/m2. For the peak, side data from the frame, or else from the
 * stream, is reduced to one small struct, and signalPeakOf picks the first plausible value or a
 * fallback. For a pixel, lightLevelOf turns the sample into R'G'B', passes each channel through
 * the PQ or HLG curve and weights the results into a luminance. Nothing here keeps state between
 * calls except the constant list of curves.
 */
#include "video/HdrSignal.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/mastering_display_metadata.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace video {
namespace {

constexpr double kReferenceWhite = 100;  // cd/m2: the chain's standard white (npl=100)
constexpr double kFallbackPeak = 1000;   // the tonemap filter's peak without metadata
constexpr double kLowestPeak = kReferenceWhite, kHighestPeak = 10000;

// BT.2020's luminance coefficients.
constexpr double kRed = 0.2627, kBlue = 0.0593, kGreen = 1 - kRed - kBlue;

std::string nitsText(double nits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", nits);
    return text;
}

// Both ends are accepted: 100 and 10000 pass, 99 and 10001 do not.
bool sane(double nits) { return nits >= kLowestPeak && nits <= kHighestPeak; }

// The light levels a frame or a stream carries (-1: not given).
struct LightMetadata {
    // Zero counts as given, so only a negative value may stand for absent.
    double maxCll = -1, masteringPeak = -1;
    bool present() const { return maxCll >= 0 || masteringPeak >= 0; }
};

LightMetadata fromContentLight(const AVContentLightMetadata* light,
                               const AVMasteringDisplayMetadata* mastering) {
    LightMetadata metadata;
    if (light) metadata.maxCll = light->MaxCLL;
    // The denominator is checked first because av_q2d divides by it. A negative luminance is
    // raised to 0 so that it stays distinct from -1: it is then reported as refused instead of
    // passing for missing.
    if (mastering && mastering->has_luminance && mastering->max_luminance.den > 0)
        metadata.masteringPeak = std::max(0.0, av_q2d(mastering->max_luminance));
    return metadata;
}

LightMetadata frameMetadata(const AVFrame* frame) {
    if (!frame) return {};
    const AVFrameSideData* light = av_frame_get_side_data(frame, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL);
    const AVFrameSideData* mastering =
        av_frame_get_side_data(frame, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA);
    // Side data shorter than its struct is treated as absent, so the cast never leads to a read
    // past its end.
    return fromContentLight(
        light && light->size >= sizeof(AVContentLightMetadata)
            ? reinterpret_cast<const AVContentLightMetadata*>(light->data)
            : nullptr,
        mastering && mastering->size >= sizeof(AVMasteringDisplayMetadata)
            ? reinterpret_cast<const AVMasteringDisplayMetadata*>(mastering->data)
            : nullptr);
}

LightMetadata streamMetadata(const AVStream* stream) {
    if (!stream) return {};
    size_t lightBytes = 0, masteringBytes = 0;
    const uint8_t* light =
        av_stream_get_side_data(stream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, &lightBytes);
    const uint8_t* mastering =
        av_stream_get_side_data(stream, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, &masteringBytes);
    return fromContentLight(light && lightBytes >= sizeof(AVContentLightMetadata)
                                ? reinterpret_cast<const AVContentLightMetadata*>(light)
                                : nullptr,
                            mastering && masteringBytes >= sizeof(AVMasteringDisplayMetadata)
                                ? reinterpret_cast<const AVMasteringDisplayMetadata*>(mastering)
                                : nullptr);
}

}  // namespace

HdrTransfer hdrTransferOf(const AVFrame* frame) {
    if (!frame) return HdrTransfer::none;
    int transfer = 0;  // read as the int it is: a damaged file may hold any number there
    static_assert(sizeof frame->color_trc == sizeof transfer);
    std::memcpy(&transfer, &frame->color_trc, sizeof transfer);
    if (transfer == AVCOL_TRC_SMPTE2084) return HdrTransfer::pq;
    if (transfer == AVCOL_TRC_ARIB_STD_B67) return HdrTransfer::hlg;
    return HdrTransfer::none;
}

const char* hdrTransferName(HdrTransfer transfer) {
    switch (transfer) {
        case HdrTransfer::pq: return "PQ";
        case HdrTransfer::hlg: return "HLG";
        case HdrTransfer::none: break;
    }
    return "";
}

const std::vector<ToneCurve>& toneCurves() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // toneCurveNamed and nextToneCurve both work from this list: a curve left out of it can't be
    // found by name or reached by cycling.
    static const std::vector<ToneCurve> curves = {ToneCurve::mobius,   ToneCurve::hable,
                                                  ToneCurve::reinhard, ToneCurve::clip,
                                                  ToneCurve::linear,   ToneCurve::none};
    return curves;
}

const char* toneCurveName(ToneCurve curve) {
    switch (curve) {
        case ToneCurve::none: return "none";
        case ToneCurve::hable: return "hable";
        case ToneCurve::mobius: return "mobius";
        case ToneCurve::reinhard: return "reinhard";
        case ToneCurve::clip: return "clip";
        case ToneCurve::linear: return "linear";
    }
    return "none";
}

std::optional<ToneCurve> toneCurveNamed(const std::string& name) {
    for (ToneCurve curve : toneCurves())
        if (name == toneCurveName(curve)) return curve;
    return std::nullopt;
}

ToneCurve nextToneCurve(ToneCurve curve) {
    const std::vector<ToneCurve>& curves = toneCurves();
    const auto at = std::find(curves.begin(), curves.end(), curve);
    // The last curve wraps to the first (none gives mobius), and so does a value that isn't in the
    // list.
    return at == curves.end() || at + 1 == curves.end() ? curves.front() : *(at + 1);
}

SignalPeak signalPeakOf(const AVFrame* frame, const AVStream* stream) {
    LightMetadata metadata = frameMetadata(frame);
    std::string from = "the frame's ";
    // The stream is read only when the frame gives neither value. A frame value that is refused
    // later doesn't bring the stream's in.
    if (!metadata.present()) {
        metadata = streamMetadata(stream);
        from = "the stream's ";
    }
    SignalPeak peak;
    std::string refused;
    // Called in order of preference: the first value in range wins, and later ones are then
    // neither used nor reported. With a MaxCLL of 50 and a mastering peak of 1000, the 50 goes
    // into the refused text and the peak becomes 1000.
    auto consider = [&](double nits, const char* what) {
        if (peak.nits > 0 || nits < 0) return;  // chosen already, or not given
        if (sane(nits)) {
            peak.nits = nits;
            peak.source = from + what;
            return;
        }
        refused +=
            (refused.empty() ? "" : " and ") + from + what + " of " + nitsText(nits) + " cd/m2";
    };
    consider(metadata.maxCll, "content light level (MaxCLL)");
    consider(metadata.masteringPeak, "mastering display peak");
    if (peak.nits <= 0) {
        peak.nits = kFallbackPeak;
        peak.source = "FFmpeg's peak without metadata";
    }
    // Built last because it quotes the peak finally chosen, which may be the fallback.
    if (!refused.empty())
        peak.notice = "ignored " + refused + " (outside " + nitsText(kLowestPeak) + " to " +
                      nitsText(kHighestPeak) + "): tone mapped for a peak of " +
                      nitsText(peak.nits) + " cd/m2, " + peak.source;
    return peak;
}

double pqLight(double signal) {
    constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
    constexpr double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
    const double e = std::pow(std::clamp(signal, 0.0, 1.0), 1 / m2);
    // Signals at or below the curve's toe give 0 through the max. At signal 1, e is 1 and both 1 -
    // c1 and c2 - c3 are 0.1640625, so the result is 10000; signal 0.5 gives about 92.
    return 10000 * std::pow(std::max(e - c1, 0.0) / (c2 - c3 * e), 1 / m1);
}

double hlgSceneLight(double signal) {
    constexpr double a = 0.17883277, b = 1 - 4 * a;
    const double c = 0.5 - a * std::log(4 * a);
    const double e = std::clamp(signal, 0.0, 1.0);
    // The square and exponential parts meet at 0.5, where both give 1/12, because c is derived
    // from a.
    return e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
}

double lightLevelOf(const DecodedSample& sample, HdrTransfer transfer) {
    if (transfer == HdrTransfer::none || sample.bitDepth <= 0 || sample.bitDepth > 16) return -1;
    double rgb[3];
    const double top = (1 << sample.bitDepth) - 1;
    if (sample.rgb) {
        for (int c = 0; c < 3; ++c) rgb[c] = sample.values[c] / top;
    } else {
        // Limited range: Y' from 16 to 235 and Cb, Cr from 16 to 240, scaled to the bit depth.
        const double step = 1 << (sample.bitDepth - 8);
        const double y = sample.fullRange ? sample.values[0] / top
                                          : (sample.values[0] - 16 * step) / (219 * step);
        const double half = 1 << (sample.bitDepth - 1);
        const double chromaScale = sample.fullRange ? top : 224 * step;
        const double cb = (sample.values[1] - half) / chromaScale;
        const double cr = (sample.values[2] - half) / chromaScale;
        rgb[0] = y + 2 * (1 - kRed) * cr;
        rgb[2] = y + 2 * (1 - kBlue) * cb;
        // Green is what remains of Y' once red and blue are taken out, so both must be computed
        // before it.
        rgb[1] = (y - kRed * rgb[0] - kBlue * rgb[2]) / kGreen;
    }
    double light[3];
    for (int c = 0; c < 3; ++c) {
        // Extreme Y'CbCr combinations, or codes outside the limited range, can land outside 0 to 1
        // and are clipped before the transfer curve.
        const double value = std::clamp(rgb[c], 0.0, 1.0);
        light[c] = transfer == HdrTransfer::pq ? pqLight(value) : hlgSceneLight(value);
    }
    const double luminance = kRed * light[0] + kGreen * light[1] + kBlue * light[2];
    // HLG on its 1000 cd/m2 reference display: the system gamma of 1.2 on the scene light.
    return transfer == HdrTransfer::pq ? luminance : 1000 * std::pow(luminance, 1.2);
}

}  // namespace video
