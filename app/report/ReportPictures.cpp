/*
 * Reads the named frames of two videos again and encodes each pair as three PNGs: reference,
 * rendition and amplified difference. Both sources are set up alike and opened once, then sought
 * to each pair in turn. A frame that cannot be read leaves an empty picture, and the loop goes on
 * to the next pair.
 */
#include "app/report/ReportPictures.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "kit/PngFile.h"
#include "video/VideoSource.h"

namespace framepair {

namespace {

std::string png(const cv::Mat& picture) {
    std::vector<unsigned char> bytes;
    if (!kit::encodePng(picture, bytes)) return "";
    return std::string(bytes.begin(), bytes.end());
}

// The clone gives the caller pixels of its own, independent of the buffer the source filled.
cv::Mat frameOf(video::VideoSource& source, int frame) {
    cv::Mat picture;
    if (!source.seek(frame) || !source.read(picture)) return {};
    return picture.clone();
}

}  // namespace

std::vector<PairPictures> pairPictures(const std::string& referencePath,
                                       const std::string& renditionPath,
                                       const std::vector<MeasuredPair>& pairs, int width) {
    video::VideoSource reference, rendition;
    for (video::VideoSource* source : {&reference, &rendition}) {
        source->setPixelLayout(video::PixelLayout::bgr);
        source->setLargestPictureSize(width, 0);
        source->setKeepRecentFrames(false);
    }
    reference.open(referencePath);
    rendition.open(renditionPath);
    std::vector<PairPictures> pictures;
    for (const MeasuredPair& pair : pairs) {
        PairPictures shown{pair.frame1, pair.frame2, pair.psnr.psnr, "", "", ""};
        const cv::Mat one = frameOf(reference, pair.frame1);
        cv::Mat two = frameOf(rendition, pair.frame2);
        // The subtraction below needs equal sizes, so the rendition takes the reference's. Empty
        // frames are kept out because cv::resize raises an error on them.
        if (!one.empty() && !two.empty() && two.size() != one.size())
            cv::resize(two, two, one.size(), 0, 0, cv::INTER_AREA);
        shown.reference = png(one);
        shown.rendition = png(two);
        if (!one.empty() && !two.empty()) {
            cv::Mat difference;
            cv::absdiff(one, two, difference);
            // A channel differing by 10 shows as 40; from 64 on it stays at 255.
            difference.convertTo(difference, CV_8U, 4.0);  // saturates at white
            shown.difference = png(difference);
        }
        // Added even when a frame failed, so the result matches the pairs index for index.
        pictures.push_back(std::move(shown));
    }
    return pictures;
}

}  // namespace framepair
