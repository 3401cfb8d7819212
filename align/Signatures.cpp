#include "align/Signatures.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "video/Decoder.h"
#include "video/VideoSource.h"

namespace align {

namespace {

double frameRateOf(const std::string& path) {
    video::Decoder decoder;
    decoder.setThreads(1);
    return decoder.open(path) ? decoder.frameRate() : 0;
}

// A picture whose grey levels spread less than this (of 255) is flat: its signature
// would be amplified noise.
constexpr double kFlatSpread = 1.0;

/// Makes signatures frame after frame, its pictures kept from one frame to the next.
class SignatureMaker {
public:
    void make(const cv::Mat& picture, cv::Mat row) {
        const cv::Mat* grey = &picture;
        if (picture.channels() != 1) {
            cv::cvtColor(picture, grey_,
                         picture.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
            grey = &grey_;
        }
        cv::resize(*grey, small_, cv::Size(Signatures::kWidth, Signatures::kHeight), 0, 0,
                   cv::INTER_AREA);
        small_.reshape(1, 1).convertTo(values_, CV_32F);
        cv::Scalar mean, spread;
        cv::meanStdDev(values_, mean, spread);
        if (spread[0] <= kFlatSpread) {
            row.setTo(0);
            return;
        }
        values_.convertTo(row, CV_8S, Signatures::kScale / spread[0],
                          -mean[0] * Signatures::kScale / spread[0]);
    }

private:
    cv::Mat grey_, small_, values_;
};

}  // namespace

void signatureOf(const cv::Mat& picture, cv::Mat row) { SignatureMaker().make(picture, row); }

int32_t signatureProduct(const int8_t* a, const int8_t* b) {
    int32_t sum = 0;
    for (int k = 0; k < Signatures::kValues; ++k) sum += a[k] * b[k];
    return sum;
}

float signatureDistance(int32_t ab, int32_t aa, int32_t bb) {
    if (aa == 0 || bb == 0) return aa == bb ? 0.0f : 1.0f;
    return 1.0f - static_cast<float>(ab / std::sqrt(static_cast<double>(aa) * bb));
}

float signatureDistance(const int8_t* a, const int8_t* b) {
    return signatureDistance(signatureProduct(a, b), signatureProduct(a, a),
                             signatureProduct(b, b));
}

Signatures readSignatures(const std::string& path, const std::atomic<bool>& cancel,
                          const Progress& progress) {
    Signatures out;
    video::VideoSource source;
    source.setKeepRecentFrames(false);
    if (!source.open(path)) {
        out.error = source.openError();
        return out;
    }
    out.frameRate = frameRateOf(path);
    // The converter shrinks each frame straight to a small size by averaging: the
    // cheapest way to a small picture that does not alias fine detail.
    source.setLargestPictureSize(Signatures::kWidth * 4, Signatures::kHeight * 4);
    // Room for the count known so far, and for the true count once the index has it
    // (early: it reads packets without decoding them), so that a long file's signatures
    // are not moved to a buffer twice their size as they grow.
    std::vector<int8_t>& values = out.values;
    auto makeRoom = [&] {
        values.reserve(static_cast<std::size_t>(std::max(1, source.frameCount())) *
                       Signatures::kValues);
    };
    makeRoom();
    bool countKnown = source.frameCountKnown();
    SignatureMaker maker;
    cv::Mat picture;
    cv::Mat row(1, Signatures::kValues, CV_8S);
    int frames = 0;
    while (!cancel) {
        if (!countKnown && source.frameCountKnown()) {
            makeRoom();
            countKnown = true;
        }
        const int next = source.nextFrameIndex();
        if (source.read(picture)) {
            maker.make(picture, row);
        } else if (source.nextFrameIndex() > next && next < source.frameCount()) {
            row.setTo(0);  // a broken frame keeps its place
        } else {
            break;  // the end of the file
        }
        values.insert(values.end(), row.ptr<int8_t>(), row.ptr<int8_t>() + Signatures::kValues);
        ++frames;
        if (progress && frames % 30 == 0 && source.frameCount() > 0)
            progress(std::min(1.0, static_cast<double>(frames) / source.frameCount()));
    }
    if (frames == 0 && !cancel) out.error = "no frame can be decoded";
    return out;
}

}  // namespace align
