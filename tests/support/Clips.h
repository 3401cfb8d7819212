#pragma once

#include <opencv2/core.hpp>

#include <functional>
#include <string>

namespace testsupport {

// The largest index a barcode can carry.
constexpr int kMaxBarcodeIndex = 4095;

// Writes a clip of `frames` frames whose frame i shows the barcode of i (large black and white
// blocks covering the whole frame, readable after lossy compression and after scaling).
// encoderArgs are the ffmpeg output options (codec, container options, e.g. "-c:v libx264 -bf 2 -g
// 30"); the container follows the file extension. Returns false (and prints why) when ffmpeg fails.
inline const std::string kBarcodeClipArgs =
    "-c:v libx264 -preset ultrafast -crf 18 -pix_fmt yuv420p";
bool makeBarcodeClip(const std::string& path, int frames, int width = 320, int height = 180,
                     double fps = 30, const std::string& encoderArgs = kBarcodeClipArgs);

// A file made once by `make(path)` and kept in `folder` (a folder of the build tree, made when
// missing): another test program, or a later run, finds it there. `recipe`, when not empty,
// says what the file is made of and goes into its name as a hash, so a new recipe makes a new
// file. The path, or "" when it could not be made.
std::string keptFile(const std::string& folder, const std::string& name, const std::string& recipe,
                     const std::function<bool(const std::string&)>& make);

// makeBarcodeClip's clip, kept as keptFile keeps it. `cutFrom` > 0: then cut with stream copy
// from that second on.
std::string keptBarcodeClip(const std::string& folder, const std::string& name, int frames,
                            int width, int height,
                            const std::string& encoderArgs = kBarcodeClipArgs, double cutFrom = 0);

// A clip whose every frame is one colour (BGR).
bool makeSolidClip(const std::string& path, cv::Scalar bgr, int frames, int width, int height,
                   double fps = 30);

// An HDR clip: ffmpeg's colour test pattern (flat colours, gradients, moving parts) put into
// BT.2020 and PQ or HLG by zscale, its standard white at `whiteNits`, encoded with x265
// (10 bits) or, for `eightBit`, x264 with the same tags. `metadata`: x265's HDR10 options,
// e.g. "master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1):
// max-cll=1000,400" (empty: none). The container follows the extension.
struct HdrClip {
    bool hlg = false;
    int width = 320, height = 180, frames = 3;
    double whiteNits = 1000;
    std::string metadata;
    bool eightBit = false;
};
bool makeHdrClip(const std::string& path, const HdrClip& clip);

// FFmpeg's chain that tone-maps HDR video to BT.709 with `curve`, ending in gbrp.
std::string toneMapChain(const std::string& curve);

// The picture (BGR) of the barcode of `index`, as makeBarcodeClip draws it.
cv::Mat makeBarcodePicture(int index, int width, int height);

// The index a picture (BGR, BGRA or grey; the decisions are made on grey levels) shows,
// or -1 when it is not a valid barcode.
// Works on a decoded frame and on the crop of a screenshot where the frame was drawn scaled.
int readBarcode(const cv::Mat& picture);

// Runs ffmpeg with the given options (after "-hide_banner -loglevel error -y"), for clips
// derived from other clips (cuts, remuxes). Returns false (and prints why) when it fails.
bool runFfmpeg(const std::string& options);

// The first frame of a clip as ffmpeg itself shows it, converted to BGR: `inputOptions` go
// before the input (e.g. "-noautorotate"), `filters` before the conversion (e.g.
// "scale=in_color_matrix=bt709:in_range=tv"). Empty (and says why) when ffmpeg fails or
// the picture is not width x height.
cv::Mat ffmpegPicture(const std::string& clip, int width, int height,
                      const std::string& filters = "", const std::string& inputOptions = "");

// Quotes a path for the shell command lines of runFfmpeg.
std::string shellQuote(const std::string& text);

// A fresh temporary folder deleted with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const;
    std::string file(const std::string& name) const;

private:
    std::string path_;
};

}  // namespace testsupport
