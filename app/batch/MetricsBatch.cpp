// The batch mode: every frame pair measured by a few worker threads while the two files
// are decoded, the lines written in frame order.
#include "app/batch/MetricsBatch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <tuple>
#include <mutex>
#include <thread>
#include <vector>

#include "metrics/Decibels.h"
#include "metrics/FramePairs.h"
#include "metrics/Psnr.h"
#include "metrics/Ssim.h"

namespace framepair {
namespace {

/// One measured pair (`decoded` false: one of its frames did not decode).
struct PairScore {
    int frame1 = 0, frame2 = 0;
    bool decoded = false;
    metrics::PsnrResult psnr;
    metrics::SsimResult ssim;
};

std::string decibels(double value) { return metrics::decibelText(value, 4); }

std::string similarity(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

/// Reads pairs on demand and measures them on worker threads; the results come out in
/// the order the pairs were read.
class PairMeasurer {
public:
    /// `list`: the pairs to measure, in order (a frame map's); null: every pair from where
    /// the files stand.
    PairMeasurer(metrics::FramePairs& pairs, const std::vector<std::pair<int, int>>* list)
        : pairs_(pairs), list_(list) {
        const int workers = std::max(1u, std::thread::hardware_concurrency());
        for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
    }
    ~PairMeasurer() {
        {
            std::lock_guard<std::mutex> lock(resultsMutex_);
            stopping_ = true;
        }
        resultAdded_.notify_all();
        resultTaken_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    /// The next pair's score in reading order; false once the videos have ended.
    bool next(PairScore& score) {
        std::unique_lock<std::mutex> lock(resultsMutex_);
        resultAdded_.wait(lock, [&] { return results_.count(taken_) || taken_ >= readCount_; });
        if (!results_.count(taken_)) return false;
        score = results_[taken_];
        results_.erase(taken_++);
        resultTaken_.notify_all();
        return true;
    }

private:
    // At most this many results wait to be written: the planes of a long file are not
    // all held in memory when writing falls behind.
    static constexpr int kResultsAhead = 16;

    void work() {
        video::Planes planes1, planes2;
        for (;;) {
            PairScore score;
            int sequence = 0;
            {
                std::lock_guard<std::mutex> lock(readMutex_);
                {
                    std::unique_lock<std::mutex> results(resultsMutex_);
                    resultTaken_.wait(results,
                                      [&] { return stopping_ || next_ - taken_ < kResultsAhead; });
                    if (stopping_ || ended_) return;
                }
                const auto read = readNext(planes1, planes2, score.frame1, score.frame2);
                std::lock_guard<std::mutex> results(resultsMutex_);
                if (read == metrics::FramePairs::Read::end) {
                    ended_ = true;
                    readCount_ = next_;
                    resultAdded_.notify_all();
                    return;
                }
                sequence = next_++;
                score.decoded = read == metrics::FramePairs::Read::pair;
            }
            if (score.decoded) {
                score.psnr = metrics::psnr(planes1, planes2);
                score.ssim = metrics::ssim(planes1, planes2);
            }
            std::lock_guard<std::mutex> lock(resultsMutex_);
            results_[sequence] = score;
            resultAdded_.notify_all();
        }
    }

    /// The next pair, under readMutex_.
    metrics::FramePairs::Read readNext(video::Planes& planes1, video::Planes& planes2, int& frame1,
                                       int& frame2) {
        if (!list_) return pairs_.read(planes1, planes2, frame1, frame2);
        if (listed_ >= list_->size()) return metrics::FramePairs::Read::end;
        std::tie(frame1, frame2) = (*list_)[listed_++];
        // A frame shown again is not read again: its planes stay in the shared ones, of
        // which each worker takes a copy.
        const auto read = pairs_.readPair(frame1, frame2, listPlanes1_, listPlanes2_);
        if (read == metrics::FramePairs::Read::pair) {
            planes1 = listPlanes1_;
            planes2 = listPlanes2_;
        }
        return read;
    }

    metrics::FramePairs& pairs_;
    const std::vector<std::pair<int, int>>* list_;
    std::size_t listed_ = 0;
    video::Planes listPlanes1_, listPlanes2_;
    std::mutex readMutex_;  // one reader of the files at a time
    std::mutex resultsMutex_;
    std::condition_variable resultAdded_, resultTaken_;
    std::map<int, PairScore> results_;  // by reading order
    int next_ = 0;                      // the reading order of the next pair read
    int taken_ = 0;                     // the reading order of the next result handed out
    int readCount_ =
        std::numeric_limits<int>::max();  // pairs read in all, once the videos have ended
    bool ended_ = false;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

/// The running totals the summary is made of.
struct Summary {
    int pairs = 0, undecoded = 0;
    double mseY = 0, mse = 0, ssim = 0;
    PairScore lowestPsnr, lowestSsim;
    int peak = 255;  // the largest sample value of the pictures measured

    void add(const PairScore& s) {
        if (!s.decoded) {
            ++undecoded;
            return;
        }
        if (pairs == 0 || s.psnr.psnr < lowestPsnr.psnr.psnr) lowestPsnr = s;
        if (pairs == 0 || s.ssim.all < lowestSsim.ssim.all) lowestSsim = s;
        ++pairs;
        peak = s.psnr.peak;
        mseY += s.psnr.mseY;
        mse += s.psnr.mse;
        ssim += s.ssim.all;
    }
};

std::string where(const PairScore& s) {
    return "video 1 frame " + std::to_string(s.frame1) + " (video 2 frame " +
           std::to_string(s.frame2) + ")";
}

/// The mapped pairs of a frame map file (`frame1,frame2` a line, -1 for a frame video 2
/// does not have); false with the reason when a line is not such a pair.
bool readMapFile(const std::string& path, int count1, int count2,
                 std::vector<std::pair<int, int>>& pairs, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0, previous = -1;
    while (std::getline(file, line)) {
        ++number;
        int frame1 = 0, frame2 = 0;
        char comma = 0, rest = 0;
        std::istringstream fields(line);
        const std::string where = path + " line " + std::to_string(number) + ": ";
        if (!(fields >> frame1 >> comma >> frame2) || comma != ',' || (fields >> rest)) {
            error = where + "not two frame numbers as in 12,10";
            return false;
        }
        if (frame1 <= previous || frame1 >= count1 || frame2 < -1 || frame2 >= count2) {
            error = where + "not a frame of the videos, or out of order";
            return false;
        }
        previous = frame1;
        if (frame2 >= 0) pairs.emplace_back(frame1, frame2);
    }
    if (pairs.empty()) {
        error = path + " maps no frame of video 1 onto video 2";
        return false;
    }
    return true;
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

}  // namespace

int runMetricsBatch(const MetricsBatchRequest& request, std::ostream& out, std::ostream& err) {
    const std::string csvPath = request.csvPath;
    if (!csvPath.empty() &&
        (sameFile(csvPath, request.video1) || sameFile(csvPath, request.video2))) {
        err << "framepair: --csv " << csvPath << " is one of the videos; it is not overwritten"
            << std::endl;
        return 2;
    }
    metrics::FramePairs pairs;
    if (!pairs.open(request.video1, request.video2)) {
        err << "framepair: " << pairs.error() << std::endl;
        return 1;
    }
    for (const std::string& notice : pairs.notices()) err << "framepair: " << notice << std::endl;
    const int count1 = pairs.frameCount1(), count2 = pairs.frameCount2();
    std::vector<std::pair<int, int>> mapped;
    if (!request.mapPath.empty()) {
        std::string error;
        if (!readMapFile(request.mapPath, count1, count2, mapped, error)) {
            err << "framepair: --map " << error << std::endl;
            return 2;
        }
    }
    const bool byMap = !mapped.empty();
    const int first = std::max(0, -request.offset);
    const int end =
        static_cast<int>(std::min<int64_t>(count1, static_cast<int64_t>(count2) - request.offset));
    if (!byMap && end <= first) {
        err << "framepair: no frame pairs at offset " << request.offset << " (video 1 has "
            << count1 << " frames, video 2 " << count2 << ")" << std::endl;
        return 2;
    }
    if (!byMap && !pairs.seek(first, first + request.offset)) {
        err << "framepair: cannot read video 1 frame " << first << " or video 2 frame "
            << first + request.offset << std::endl;
        return 1;
    }
    std::ofstream csvFile;
    if (!csvPath.empty()) {
        csvFile.open(csvPath, std::ios::trunc);
        if (!csvFile) {
            err << "framepair: cannot write " << csvPath << std::endl;
            return 1;
        }
    }
    std::ostream& lines = csvPath.empty() ? out : csvFile;
    lines << "frame1,frame2,psnr_y,psnr,ssim\n";

    Summary summary;
    const int total = byMap ? static_cast<int>(mapped.size()) : end - first;
    int done = 0;
    auto lastProgress = std::chrono::steady_clock::now();
    {
        PairMeasurer measurer(pairs, byMap ? &mapped : nullptr);
        PairScore score;
        while (measurer.next(score)) {
            summary.add(score);
            ++done;
            if (score.decoded)
                lines << score.frame1 << ',' << score.frame2 << ',' << decibels(score.psnr.psnrY)
                      << ',' << decibels(score.psnr.psnr) << ',' << similarity(score.ssim.all)
                      << '\n';
            else
                err << "framepair: " << where(score) << " does not decode: passed over"
                    << std::endl;
            const auto now = std::chrono::steady_clock::now();
            if (request.showProgress && now - lastProgress > std::chrono::milliseconds(250)) {
                lastProgress = now;
                err << "\rframe " << done << " of " << total << " (" << 100 * done / total << " %)"
                    << std::flush;
            }
        }
    }
    if (request.showProgress) err << "\r\033[K" << std::flush;
    lines.flush();
    if (!lines) {
        err << "framepair: cannot write " << (csvPath.empty() ? "the output" : csvPath)
            << std::endl;
        return 1;
    }
    if (summary.pairs == 0) {
        err << "framepair: no frame pair could be decoded" << std::endl;
        return 1;
    }
    // The mean PSNR is that of the mean squared error (so equal pairs do not make it
    // infinite alone); the mean SSIM is the plain mean.
    if (byMap)
        out << "pairs: " << summary.pairs << " (the frames of video 1 that " << request.mapPath
            << " maps, " << mapped.front().first << " to " << mapped.back().first << ")";
    else
        out << "pairs: " << summary.pairs << " (video 1 frames " << first << " to " << end - 1
            << " with video 2 frames " << first + request.offset << " to "
            << end - 1 + request.offset << ")";
    if (summary.undecoded) out << ", " << summary.undecoded << " passed over (not decodable)";
    out << "\n";
    out << "mean: PSNR Y " << decibels(metrics::psnrOf(summary.mseY / summary.pairs, summary.peak))
        << " dB, PSNR " << decibels(metrics::psnrOf(summary.mse / summary.pairs, summary.peak))
        << " dB, SSIM " << similarity(summary.ssim / summary.pairs) << "\n";
    out << "minimum: PSNR " << decibels(summary.lowestPsnr.psnr.psnr) << " dB at "
        << where(summary.lowestPsnr) << ", SSIM " << similarity(summary.lowestSsim.ssim.all)
        << " at " << where(summary.lowestSsim) << std::endl;
    return 0;
}

}  // namespace framepair
