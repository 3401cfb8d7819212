// Prints how long opening, seeking and stepping take with video::VideoSource, next to
// cv::VideoCapture, on 1080p clips it makes (or on the files given as arguments).
//   seek_bench            make the clips in a temporary folder and measure them
//   seek_bench FILE...    measure these files

#include "Clips.h"
#include "video/VideoSource.h"

#include <opencv2/videoio.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    // The double-based duration keeps fractions of a millisecond, which an integer millisecond
    // count would cut off.
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double average = 0;
    double worst = 0;
    int wrong = 0;
};

// Calls seekAndRead once per target and times the whole call, including whatever check it makes on
// the picture. A false result raises the wrong count, but its time still enters the average and
// the worst. With no targets the loop never runs and all figures stay 0.
template <typename SeekAndRead>
Figures measureSeeks(const std::vector<int>& targets, SeekAndRead seekAndRead) {
    Figures figures;
    for (int target : targets) {
        auto start = Clock::now();
        bool right = seekAndRead(target);
        double spent = millisecondsSince(start);
        // Adds each target's share, so the sum is the mean once the loop ends: two seeks of 10 and
        // 30 ms add 5 and 15, giving 20.
        figures.average += spent / targets.size();
        figures.worst = std::max(figures.worst, spent);
        figures.wrong += right ? 0 : 1;
    }
    return figures;
}

// hasBarcodes says that each frame's barcode holds its own frame number, so the picture read after
// a seek can be compared with the target.
void measure(const std::string& path, bool hasBarcodes) {
    std::printf("%s\n", path.c_str());
    cv::Mat picture;

    auto start = Clock::now();
    video::VideoSource source;
    if (!source.open(path)) {
        std::printf("  cannot open\n");
        return;
    }
    source.read(picture);
    double openTime = millisecondsSince(start);
    int frames = source.frameCount();  // waits for the index unless the container gives the count
    // Still counted from the same start as openTime, so the three VideoSource times are
    // cumulative, not separate costs.
    double countTime = millisecondsSince(start);
    source.seek(frames / 2);  // waits for the index
    double indexTime = millisecondsSince(start);
    start = Clock::now();
    cv::VideoCapture capture(path);
    capture.read(picture);
    double captureOpenTime = millisecondsSince(start);
    std::printf(
        "  open and first frame: VideoSource %.1f ms, VideoCapture %.1f ms (%d frames, %dx%d)\n",
        openTime, captureOpenTime, frames, source.width(), source.height());
    std::printf(
        "  after opening, VideoSource knows the frame count at %.1f ms, has its index at %.1f ms\n",
        countTime, indexTime);

    // The fixed seed gives the same targets on every run for a given frame count, so runs can be
    // compared. The upper bound of uniform is exclusive, so frames itself is never drawn.
    cv::RNG random(1);
    std::vector<int> randomTargets, stepsBack;
    for (int i = 0; i < 30; ++i) randomTargets.push_back(random.uniform(0, frames));
    // With 600 frames this gives 200 down to 161; with 10 frames it gives 9 down to 0.
    for (int frame = std::min(frames - 1, 200); frame >= 0 && stepsBack.size() < 40; --frame)
        stepsBack.push_back(frame);

    // Reads the picture that the seek lambdas have just filled. Without barcodes it accepts any
    // picture, so only failed seeks or reads count as wrong.
    auto check = [&](int target) {
        return !hasBarcodes || testsupport::readBarcode(picture) == target;
    };
    auto bySource = [&](int target) {
        return source.seek(target) && source.read(picture) && check(target);
    };
    auto byCapture = [&](int target) {
        return capture.set(cv::CAP_PROP_POS_FRAMES, target) && capture.read(picture) &&
               check(target);
    };
    for (auto [name, targets] :
         {std::make_pair("random seek", randomTargets), std::make_pair("step back", stepsBack)}) {
        Figures mine = measureSeeks(targets, bySource);
        Figures theirs = measureSeeks(targets, byCapture);
        std::printf(
            "  %-11s VideoSource %.1f ms avg, %.1f ms worst, %d wrong | VideoCapture %.1f ms avg, "
            "%.1f ms worst, %d wrong\n",
            name, mine.average, mine.worst, mine.wrong, theirs.average, theirs.worst, theirs.wrong);
    }
    // The clock starts before the seek, so the return to frame 0 is spread over the per-frame
    // playback figure.
    start = Clock::now();
    source.seek(0);
    int played = 0;
    while (played < 120 && source.read(picture)) ++played;
    // The lower bound of 1 avoids dividing by zero when no frame could be read.
    std::printf("  playback: %.2f ms per frame\n", millisecondsSince(start) / std::max(1, played));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) measure(argv[i], false);
        return 0;
    }
    testsupport::TempDir folder;
    const std::string h264 = "-c:v libx264 -preset ultrafast -bf 3 -g 60 -pix_fmt yuv420p -b:v 8M";
    std::vector<std::pair<std::string, std::string>> clips = {
        {"h264.mp4", h264},
        {"h264.mkv", h264},
        {"h264.ts", h264},
        {"hevc.mp4",
         "-c:v libx265 -preset ultrafast -x265-params log-level=none -g 60 -pix_fmt yuv420p"},
    };
    for (const auto& [name, args] : clips) {
        std::string path = folder.file(name);
        if (testsupport::makeBarcodeClip(path, 600, 1920, 1080, 30, args)) measure(path, true);
    }
    // Long files: the 20 s clip copied 30 times over (10 minutes), to see what indexing costs.
    for (const char* name : {"h264.mp4", "h264.mkv", "h264.ts"}) {
        std::string list = folder.file("list.txt");
        std::string lines;
        for (int i = 0; i < 30; ++i)
            lines += "file " + testsupport::shellQuote(folder.file(name)) + "\n";
        FILE* file = std::fopen(list.c_str(), "w");
        std::fputs(lines.c_str(), file);
        std::fclose(file);
        std::string longPath = folder.file(std::string("long-") + name);
        // Stream copy joins the clips without encoding again. The barcodes start over with each
        // copy, so frame 600 carries number 0, and the long file is measured without the barcode
        // check.
        if (testsupport::runFfmpeg("-f concat -safe 0 -i " + testsupport::shellQuote(list) +
                                   " -c copy " + testsupport::shellQuote(longPath)))
            measure(longPath, false);
    }
    return 0;
}
