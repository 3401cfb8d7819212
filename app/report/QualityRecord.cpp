/*
 * Keeps one rendition's measurements and turns them into summary figures and text. Each pair added
 * updates running sums and the positions of the lowest PSNR and SSIM, so the means and the worst
 * pairs are read later without walking the list again. The free functions format those figures and
 * choose the names that outputs print.
 */
#include "app/report/QualityRecord.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "metrics/Decibels.h"

namespace framepair {

// Pairs must come in through here: one pushed straight into the public vector would miss the sums.
// Both positions are taken before the push, when the size is still the new pair's index. The
// strict comparison keeps the earliest of equal pairs.
void RenditionRecord::add(const MeasuredPair& pair) {
    if (pairs.empty() || pair.psnr.psnr < pairs[lowestPsnr_].psnr.psnr) lowestPsnr_ = pairs.size();
    if (pairs.empty() || pair.ssim.all < pairs[lowestSsim_].ssim.all) lowestSsim_ = pairs.size();
    pairs.push_back(pair);
    peak_ = pair.psnr.peak;
    sumMseY_ += pair.psnr.mseY;
    sumMse_ += pair.psnr.mse;
    sumSsim_ += pair.ssim.all;
}

// Needs at least one pair, since the count is the divisor; the same holds for the other two means.
double RenditionRecord::meanPsnrY() const {
    return metrics::psnrOf(sumMseY_ / static_cast<double>(pairs.size()), peak_);
}

double RenditionRecord::meanPsnr() const {
    return metrics::psnrOf(sumMse_ / static_cast<double>(pairs.size()), peak_);
}

double RenditionRecord::meanSsim() const { return sumSsim_ / static_cast<double>(pairs.size()); }

// The pointer leads into the vector, so a later add may invalidate it.
const MeasuredPair* RenditionRecord::lowestPsnr() const {
    return pairs.empty() ? nullptr : &pairs[lowestPsnr_];
}

const MeasuredPair* RenditionRecord::lowestSsim() const {
    return pairs.empty() ? nullptr : &pairs[lowestSsim_];
}

// Sorts a copy, leaving the record in frame order; the stable sort keeps ties in that order too.
std::vector<MeasuredPair> RenditionRecord::lowestPsnrPairs(std::size_t count) const {
    std::vector<MeasuredPair> sorted = pairs;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const MeasuredPair& a, const MeasuredPair& b) { return a.psnr.psnr < b.psnr.psnr; });
    sorted.resize(std::min(count, sorted.size()));
    return sorted;
}

std::string decibels(double value) { return metrics::decibelText(value, 4); }

std::string similarity(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Counts all file names before choosing any, so the first of two clashing paths is also written in
// full: a/x.mp4, b/x.mp4 and c/y.mp4 give a/x.mp4, b/x.mp4 and y.mp4.
std::vector<std::string> renditionNames(const std::vector<std::string>& paths) {
    std::map<std::string, int> uses;
    for (const std::string& path : paths) ++uses[fileNameOf(path)];
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(uses[fileNameOf(path)] > 1 ? path : fileNameOf(path));
    return names;
}

}  // namespace framepair
