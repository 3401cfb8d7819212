#pragma once

#include "video/DecodedSample.h"

#include <optional>
#include <string>
#include <vector>

struct AVFrame;
struct AVStream;

namespace video {

// The high dynamic range transfers a frame can be tagged with: SMPTE ST 2084 (PQ, HDR10)
// and ARIB STD-B67 (HLG). Everything else is shown as standard range.
enum class HdrTransfer { none, pq, hlg };
HdrTransfer hdrTransferOf(const AVFrame* frame);
const char* hdrTransferName(HdrTransfer transfer);  // "PQ", "HLG" ("" for none)

// The curves of FFmpeg's tonemap filter that bring HDR light into standard range; `none`
// shows the signal as it is (as a standard range picture).
enum class ToneCurve { none, hable, mobius, reinhard, clip, linear };
// Mobius leaves everything up to 30% of standard white exactly as it is and rolls off only
// the light above: skin, midtones and shadows look as an SDR grade shows them.
constexpr ToneCurve kDefaultToneCurve = ToneCurve::mobius;
const std::vector<ToneCurve>& toneCurves();  // in the order the key cycles them
const char* toneCurveName(ToneCurve curve);
std::optional<ToneCurve> toneCurveNamed(const std::string& name);
ToneCurve nextToneCurve(ToneCurve curve);

// The brightest light of a video, which the curves map to standard white.
struct SignalPeak {
    double nits = 0;     // cd/m2
    std::string source;  // where it came from: "content light level", ...
    std::string notice;  // set when the metadata is absurd and was not used: says so, in a line
};
// The tonemap filter's peak, read as it reads it: the content light level (MaxCLL) of the
// frame, else the mastering display's peak luminance; here the stream's metadata (from
// the container) when the frame has none. Without metadata, 1000 cd/m2, the filter's own
// fallback once the chain has made the light linear. Values outside 100 to 10000 cd/m2
// (PQ ends at 10000; below standard white the curves would whiten the picture) are not
// used, and the notice says so.
SignalPeak signalPeakOf(const AVFrame* frame, const AVStream* stream);

// The EOTFs: the light (cd/m2) a non-linear signal value from 0 to 1 stands for.
double pqLight(double signal);
// HLG's scene light (0 to 1) of a signal value; shown on the reference 1000 cd/m2 display,
// a pixel's luminance is 1000 * Ys^1.2 where Ys is the scene luminance (BT.2100).
double hlgSceneLight(double signal);

// The luminance (cd/m2) a decoded pixel gives on the reference display of its transfer:
// its BT.2020 Y'CbCr (or R'G'B') values made R'G'B', each through the EOTF, weighted by
// BT.2020's luminance coefficients. -1 for standard range.
double lightLevelOf(const DecodedSample& sample, HdrTransfer transfer);

}  // namespace video
