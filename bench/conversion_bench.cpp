// Prints how long video::VideoSource takes to convert a decoded frame into a picture
// (decoding is not counted): at the frame's own size in BGR, and shrunk to the 570-pixel
// wide place the player shows it in, in the four-byte layout the player uses. On 1080p
// and 720p clips it makes (8-bit 4:2:0 tagged and untagged, 10-bit full range), or on
// the files given as arguments. HDR files are measured shown untouched (--tonemap none)
// and tone-mapped with each curve.
//   conversion_bench            make the clips in a temporary folder and measure them
//   conversion_bench FILE...    measure these files

#include "Clips.h"
#include "video/VideoSource.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 90;  // converted per pass
constexpr int kPasses = 5;   // the median pass is printed

// Milliseconds a conversion of one frame takes, the median of kPasses passes.
double millisecondsPerFrame(const std::string& path, video::PixelLayout layout, int largestWidth,
                            int largestHeight, cv::Size& size,
                            video::ToneCurve curve = video::ToneCurve::none) {
    std::vector<double> passes;
    for (int pass = 0; pass < kPasses; ++pass) {
        video::VideoSource source;
        if (!source.open(path)) return -1;
        source.setPixelLayout(layout);
        source.setToneCurve(curve);
        source.setLargestPictureSize(largestWidth, largestHeight);
        cv::Mat picture;
        double spent = 0;
        int converted = 0;
        while (converted < kFrames && source.grab()) {
            const auto start = Clock::now();
            if (!source.retrieve(picture)) return -1;
            spent += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            ++converted;
        }
        if (converted == 0) return -1;
        size = picture.size();
        passes.push_back(spent / converted);
    }
    std::sort(passes.begin(), passes.end());
    return passes[passes.size() / 2];
}

void measure(const std::string& path) {
    video::VideoSource source;
    if (!source.open(path)) {
        std::printf("%s: cannot open\n", path.c_str());
        return;
    }
    // The place the player shows a picture in a 1300-pixel window: 570 wide, its height
    // from the picture's proportions.
    const int shownWidth = 570;
    const int shownHeight = static_cast<int>(
        shownWidth * static_cast<double>(source.height()) / source.width() + 0.999);
    cv::Size ownSize, shownSize;
    const double own = millisecondsPerFrame(path, video::PixelLayout::bgr, 0, 0, ownSize);
    const double shown =
        millisecondsPerFrame(path, video::PixelLayout::bgrx, shownWidth, shownHeight, shownSize);
    std::printf("%s\n  own size %dx%d BGR: %.2f ms a frame | shown %dx%d BGRx: %.2f ms a frame\n",
                path.c_str(), ownSize.width, ownSize.height, own, shownSize.width, shownSize.height,
                shown);
    if (source.hdrTransfer() == video::HdrTransfer::none) return;
    for (video::ToneCurve curve : video::toneCurves()) {
        if (curve == video::ToneCurve::none) continue;
        const double mapped = millisecondsPerFrame(path, video::PixelLayout::bgrx, shownWidth,
                                                   shownHeight, shownSize, curve);
        std::printf("  tone-mapped with %s, shown: %.2f ms a frame (%.2f more)\n",
                    video::toneCurveName(curve), mapped, mapped - shown);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) measure(argv[i]);
        return 0;
    }
    testsupport::TempDir folder;
    struct Clip {
        const char* name;
        const char* size;
        const char* encoding;
    } clips[] = {
        {"1080-untagged.mp4", "1920x1080", "-pix_fmt yuv420p"},
        {"1080-bt709.mp4", "1920x1080",
         "-pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 -color_trc bt709"},
        {"720-bt709.mp4", "1280x720",
         "-pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 -color_trc bt709"},
        {"1080-10bit-full.mp4", "1920x1080",
         "-pix_fmt yuv420p10le -color_range pc -colorspace bt709"},
    };
    for (const Clip& clip : clips) {
        const std::string path = folder.file(clip.name);
        if (testsupport::runFfmpeg(std::string("-f lavfi -i testsrc2=size=") + clip.size +
                                   ":rate=30,noise=alls=8:allf=t -frames:v " +
                                   std::to_string(kFrames) +
                                   " -c:v libx264 -preset ultrafast -crf 23 " + clip.encoding +
                                   " " + testsupport::shellQuote(path)))
            measure(path);
    }
    return 0;
}
