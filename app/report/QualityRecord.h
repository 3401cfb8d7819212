#pragma once
#include <string>
#include <vector>

#include "metrics/Psnr.h"
#include "metrics/Ssim.h"

namespace framepair {

/// One frame pair measured: the numbers its CSV line carries.
struct MeasuredPair {
    int frame1 = 0, frame2 = 0;  ///< the reference's frame and the rendition's
    metrics::PsnrResult psnr;
    metrics::SsimResult ssim;
    bool hasSsim = true;  ///< false where only the PSNR was measured (the strip)
};

/// What was measured of one rendition against the reference: its pairs in frame order and
/// the summary made of them as they were added. The CSV, the summary lines and the report
/// are all written from one record, so they cannot disagree.
struct RenditionRecord {
    std::string path;        ///< the rendition as it was named
    std::string name;        ///< how outputs name it (its file name, unless two share one)
    int offset = 0;          ///< rendition frame k + offset is measured against reference frame k
    int first = 0, end = 0;  ///< the reference's frames measured: first to end - 1
    std::string error;       ///< why it could not be measured ("" when it was)
    std::vector<std::string> notes;  ///< what the reader should know (lengths, frame rates)
    std::vector<MeasuredPair> pairs;
    int undecoded = 0;  ///< pairs passed over: a frame did not decode

    /// Adds a measured pair (in frame order) to the pairs and the summary.
    void add(const MeasuredPair& pair);
    /// The mean PSNRs are those of the mean squared error, so equal pairs alone do not
    /// make them infinite; the mean SSIM is the plain mean.
    double meanPsnrY() const;
    double meanPsnr() const;
    double meanSsim() const;
    bool hasSsim() const { return !pairs.empty() && pairs.front().hasSsim; }
    /// The pair of the lowest PSNR / SSIM (the first of equal ones); nullptr without pairs.
    const MeasuredPair* lowestPsnr() const;
    const MeasuredPair* lowestSsim() const;
    /// The `count` pairs of the lowest PSNR, lowest first.
    std::vector<MeasuredPair> lowestPsnrPairs(std::size_t count) const;

private:
    double sumMseY_ = 0, sumMse_ = 0, sumSsim_ = 0;
    int peak_ = 255;
    std::size_t lowestPsnr_ = 0, lowestSsim_ = 0;
};

/// A PSNR as every output writes it: four decimals, "inf" for equal pictures.
std::string decibels(double value);
/// An SSIM as every output writes it: six decimals.
std::string similarity(double value);
/// The file name of a path, without its folders.
std::string fileNameOf(const std::string& path);
/// Names for the renditions' outputs: their file names, or the paths as given where two
/// renditions share a file name.
std::vector<std::string> renditionNames(const std::vector<std::string>& paths);

}  // namespace framepair
