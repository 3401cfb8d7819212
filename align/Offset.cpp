#include "align/Offset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <limits>
#include <map>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "metrics/Decibels.h"
#include "metrics/Psnr.h"
#include "video/VideoSource.h"

namespace align {

namespace {

constexpr double kAssumedFrameRate = 30;
// The best offset must differ this much less than the offsets do typically (their
// median): two encodes of one recording differ a hundred times less at the right offset,
// two unrelated clips about as much at every offset.
constexpr double kClearRatio = 0.25;
// Thumbnails differing less than this at a typical offset barely move (a still picture):
// any offset fits them.
constexpr double kLeastMovement = 0.01;
// Offsets whose overlap is shorter than this share of the shorter video are not
// trusted: a handful of frames can match by chance.
constexpr double kLeastOverlap = 0.5;

constexpr double infinity = std::numeric_limits<double>::infinity();

/// The frames k of video 1 that have a frame k + offset in video 2.
struct Overlap {
    int first = 0, end = 0;
    int size() const { return std::max(0, end - first); }
};

Overlap overlapAt(int offset, int frames1, int frames2) {
    return {std::max(0, -offset), std::min(frames1, frames2 - offset)};
}

/// The mean squared difference of the thumbnails at every offset from -range to range;
/// infinity where the overlap is too short to trust.
std::vector<double> thumbnailErrors(const cv::Mat& rows1, const cv::Mat& rows2, int range,
                                    const std::atomic<bool>& cancel) {
    std::vector<double> errors(2 * range + 1, infinity);
    const int least =
        std::max(2, static_cast<int>(kLeastOverlap * std::min(rows1.rows, rows2.rows)));
    for (int offset = -range; offset <= range && !cancel; ++offset) {
        const Overlap overlap = overlapAt(offset, rows1.rows, rows2.rows);
        if (overlap.size() < least) continue;
        double sum = 0;
        for (int k = overlap.first; k < overlap.end; ++k)
            sum += cv::norm(rows1.row(k), rows2.row(k + offset), cv::NORM_L2SQR);
        errors[offset + range] = sum / overlap.size() / rows1.cols;
    }
    return errors;
}

/// The offset with the least error, leaving out those within `exclude` of `avoid`;
/// `range + 1` when there is none.
int leastError(const std::vector<double>& errors, int range, int avoid = 0, int exclude = -1) {
    int best = range + 1;
    for (int offset = -range; offset <= range; ++offset) {
        if (exclude >= 0 && std::abs(offset - avoid) <= exclude) continue;
        const double error = errors[offset + range];
        if (error < infinity && (best > range || error < errors[best + range])) best = offset;
    }
    return best;
}

/// Whether `best` stands out from the errors at the other offsets.
bool clearlyBest(const std::vector<double>& errors, double best) {
    std::vector<double> finite;
    for (double error : errors)
        if (error < infinity) finite.push_back(error);
    if (finite.size() < 3) return false;
    std::nth_element(finite.begin(), finite.begin() + finite.size() / 2, finite.end());
    const double median = finite[finite.size() / 2];
    return median >= kLeastMovement && best < kClearRatio * median;
}

/// Full frames of one video as their decoded luma planes, read in order (a seek only when
/// the frame asked for is not the next one): video 2's converted to video 1's format and
/// size, as the player's measures compare them.
class FullFrames {
public:
    bool open(const std::string& path) {
        source_.setKeepRecentFrames(false);
        return source_.open(path);
    }
    void setFormat(const video::PlanesFormat& format) { format_ = format; }
    /// The frame's luma plane alone (the chroma planes are dropped to save memory).
    bool luma(int frame, video::Planes& out) {
        if (source_.nextFrameIndex() != frame && !source_.seek(frame)) return false;
        if (!source_.grab() || !source_.retrievePlanes(out, format_)) return false;
        out.planes.resize(1);
        return true;
    }

private:
    video::VideoSource source_;
    video::PlanesFormat format_;
};

/// The luma mean squared error of the full frames at each of `offsets`, over `count`
/// frames of video 1 from `first` (the same frames for every offset); infinity for an
/// offset where a frame could not be read. `peak` takes the samples' largest value.
std::map<int, double> fullFrameErrors(FullFrames& video1, FullFrames& video2, int first, int count,
                                      const std::vector<int>& offsets, int& peak,
                                      const std::atomic<bool>& cancel) {
    if (count <= 0) return {};
    std::map<int, double> sums;
    for (int offset : offsets) sums[offset] = 0;
    std::vector<video::Planes> lumas1(count);
    for (int i = 0; i < count && !cancel; ++i)
        if (!video1.luma(first + i, lumas1[i])) return {};
    peak = lumas1.front().maxValue();
    video2.setFormat(lumas1.front().format);
    // Video 2 is read once, in order, across the frames every offset needs.
    const auto [lowest, highest] = std::minmax_element(offsets.begin(), offsets.end());
    video::Planes luma2;
    for (int frame2 = first + *lowest; frame2 < first + count + *highest && !cancel; ++frame2) {
        const bool read = video2.luma(frame2, luma2);
        for (int offset : offsets) {
            const int i = frame2 - offset - first;
            if (i < 0 || i >= count) continue;
            const double error = read ? metrics::psnr(lumas1[i], luma2).mseY : infinity;
            sums[offset] += std::isnan(error) ? infinity : error;
        }
    }
    for (auto& [offset, sum] : sums) sum /= count;
    return sums;
}

/// The frames of video 1 to compare in full at all of `offsets`: a run in the middle of
/// the frames all of them overlap.
Overlap fullFrameRun(const std::vector<int>& offsets, int frames1, int frames2, int length) {
    Overlap common{0, frames1};
    for (int offset : offsets) {
        const Overlap o = overlapAt(offset, frames1, frames2);
        common = {std::max(common.first, o.first), std::min(common.end, o.end)};
    }
    const int size = std::min(length, common.size());
    const int first = common.first + (common.size() - size) / 2;
    return {first, first + size};
}

std::string decibels(double psnr) { return metrics::decibelText(psnr, 2); }

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g second%s", value, value == 1 ? "" : "s");
    return text;
}

}  // namespace

std::string OffsetResult::line() const {
    switch (outcome) {
        case Outcome::found: {
            const std::string sign = offset < 0 ? " - " : " + ";
            return "offset: " + std::to_string(offset) +
                   " frames (video 1 frame k shows with video 2 frame k" + sign +
                   std::to_string(std::abs(offset)) + "), PSNR " + decibels(psnr) + " dB at " +
                   std::to_string(offset) + ", " + decibels(nextBestPsnr) + " dB at the next best";
        }
        case Outcome::noClearMatch:
            return "offset: no offset within " + seconds(searchSeconds) +
                   " either way matches clearly better than the others (unrelated videos, or "
                   "too little movement)";
        case Outcome::unreadable: return "offset: cannot read " + error;
        case Outcome::cancelled: return "offset: alignment stopped";
    }
    return {};
}

OffsetResult findOffset(const std::string& path1, const std::string& path2,
                        const std::atomic<bool>& cancel, const Progress& progress,
                        const OffsetSettings& settings) {
    OffsetResult result;
    result.searchSeconds = settings.searchSeconds;
    const double seconds = settings.comparedSeconds + settings.searchSeconds;
    // Both files are read at once, each on its own thread; video 1's tells the progress
    // (both have about as many frames to read).
    auto reading2 =
        std::async(std::launch::async, [&] { return readThumbnails(path2, seconds, cancel); });
    const Thumbnails thumbnails1 = readThumbnails(path1, seconds, cancel, [&](double share) {
        if (progress) progress(0.9 * share);
    });
    const Thumbnails thumbnails2 = reading2.get();
    if (cancel) {
        result.outcome = OffsetResult::Outcome::cancelled;
        return result;
    }
    const Thumbnails* read[] = {&thumbnails1, &thumbnails2};
    const std::string* paths[] = {&path1, &path2};
    for (int i = 0; i < 2; ++i) {
        if (read[i]->error.empty()) continue;
        result.outcome = OffsetResult::Outcome::unreadable;
        result.error = "video " + std::to_string(i + 1) + " (" + *paths[i] + "): " + read[i]->error;
        return result;
    }

    const double rate = thumbnails1.frameRate > 0 ? thumbnails1.frameRate : kAssumedFrameRate;
    const int range = static_cast<int>(std::lround(settings.searchSeconds * rate));
    const std::vector<double> errors =
        thumbnailErrors(thumbnails1.rows, thumbnails2.rows, range, cancel);
    const int best = leastError(errors, range);
    const int second = best > range ? best : leastError(errors, range, best, 1);
    if (cancel) {
        result.outcome = OffsetResult::Outcome::cancelled;
        return result;
    }
    if (second > range || !clearlyBest(errors, errors[best + range])) return result;

    // Full frames near the best offset decide between neighbours the small pictures
    // cannot tell apart, and give the PSNR the user sees.
    FullFrames full1, full2;
    if (!full1.open(path1) || !full2.open(path2)) {
        result.outcome = OffsetResult::Outcome::unreadable;
        result.error = "a video that was readable a moment ago";
        return result;
    }
    const int frames1 = thumbnails1.frames(), frames2 = thumbnails2.frames();
    std::vector<int> near;
    for (int offset = best - 2; offset <= best + 2; ++offset)
        if (offset >= -range && offset <= range && errors[offset + range] < infinity)
            near.push_back(offset);
    const Overlap run = fullFrameRun(near, frames1, frames2, settings.fullFrames);
    int peak = 255;
    const std::map<int, double> nearErrors =
        fullFrameErrors(full1, full2, run.first, run.size(), near, peak, cancel);
    if (progress) progress(0.95);
    const Overlap secondRun = fullFrameRun({second}, frames1, frames2, settings.fullFrames);
    const std::map<int, double> secondErrors =
        fullFrameErrors(full1, full2, secondRun.first, secondRun.size(), {second}, peak, cancel);
    if (cancel) {
        result.outcome = OffsetResult::Outcome::cancelled;
        return result;
    }
    if (nearErrors.empty() || secondErrors.empty()) {
        result.outcome = OffsetResult::Outcome::unreadable;
        result.error = "the frames to compare in full";
        return result;
    }
    result.offset = best;
    for (const auto& [offset, error] : nearErrors)
        if (error < nearErrors.at(result.offset)) result.offset = offset;
    result.outcome = OffsetResult::Outcome::found;
    result.psnr = metrics::psnrOf(nearErrors.at(result.offset), peak);
    result.nextBestOffset = second;
    result.nextBestPsnr = metrics::psnrOf(secondErrors.at(second), peak);
    if (progress) progress(1.0);
    return result;
}

}  // namespace align
