/*
 * Saves the frames two lanes show as PNG files in the working folder: each frame alone, both side
 * by side and, on request, a scope of each. saveShownPair leads the way: it decodes both frames
 * again at full size, builds the names and the pictures in memory, and hands them to
 * writeAllOrNothing. Nothing touches the disk until every picture exists, so a failure before that
 * leaves the folder as it was. Results and failures are reported on standard output.
 */
#include "app/files/SavePair.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <opencv2/imgproc.hpp>

#include "app/lanes/VideoLane.h"
#include "kit/PngFile.h"

namespace framepair {

namespace {

// Long enough for any file name a camera or an editor gives, short enough that the
// side-by-side name (two of them) stays within the 255 bytes a file name may have.
constexpr std::size_t longestNamePart = 100;

/// The file name of a path, made safe as part of a new file name.
std::string safeName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so names in UTF-8 survive.
        if (byte < 0x20 || byte == 0x7f || c == '/' || c == '\\') c = '_';
    }
    if (name.size() > longestNamePart) {
        name.resize(longestNamePart);
        // Not in the middle of a character of several bytes: the last character's first
        // byte tells its length.
        auto byteAt = [&name](std::size_t i) { return static_cast<unsigned char>(name[i]); };
        // Steps back over continuation bytes (10xxxxxx) to the last character's first byte. If a
        // character of three bytes starts at byte 98, the cut at 100 leaves two of them: 2 < 3, so
        // the name shrinks to 98 bytes. A character that ends exactly at the cut stays.
        std::size_t first = name.size() - 1;
        while (first > 0 && (byteAt(first) & 0xc0) == 0x80) --first;
        const unsigned char lead = byteAt(first);
        const std::size_t length = (lead & 0xe0) == 0xc0   ? 2
                                   : (lead & 0xf0) == 0xe0 ? 3
                                   : (lead & 0xf8) == 0xf0 ? 4
                                                           : 1;
        if (name.size() - first < length) name.resize(first);
    }
    // A path that ends in a slash leaves an empty name here.
    if (name.empty() || name == "." || name == "..") name = "video";
    return name;
}

std::string lastError() { return std::strerror(errno); }

bool writeAll(int fd, const std::vector<unsigned char>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write of 0 bytes sets no errno, so one is set here for the message the caller
            // builds with lastError.
            if (written == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

/// A new file of its own in the folder, for a picture being written.
int createTemporary(const std::string& folder, std::string& path) {
    // The process id keeps two running programs apart and the counter keeps calls within one
    // apart. O_EXCL refuses a name that exists, left by an earlier run perhaps, and the next
    // number is tried; any other error ends the search at once with errno intact for the caller.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + "/.framepair-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter++) + ".png.part";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

PairFileNames pairFileNames(const std::string& path1, int frame1, const std::string& path2,
                            int frame2) {
    std::string name1 = safeName(path1) + "-" + std::to_string(frame1);
    std::string name2 = safeName(path2) + "-" + std::to_string(frame2);
    // Built before the suffixes are added, so only the single pictures carry them. Frame 12 of
    // a/x.mp4 and of b/x.mp4 gives x.mp4-12_1.png, x.mp4-12_2.png and x.mp4-12_x.mp4-12.png;
    // without the suffixes both frames would go to one file.
    const std::string pair = name1 + "_" + name2 + ".png";
    if (name1 == name2) {
        name1 += "_1";
        name2 += "_2";
    }
    return {name1 + ".png", name2 + ".png", pair};
}

std::string scopeFileName(const std::string& frameFileName, video::ScopeKind kind) {
    const std::string png = ".png";
    // The name must end in ".png", as those from pairFileNames do; a shorter one would make the
    // subtraction wrap around.
    const std::size_t stem = frameFileName.size() - png.size();
    return frameFileName.substr(0, stem) + "-" + video::scopeName(kind) + png;
}

cv::Mat scopeToSave(const video::FrameRef& frame, const video::Orientation& orientation,
                    video::ScopeKind kind, const cv::Rect& crop, std::string& error) {
    // Made here at once from the frame saved: the helper may be busy with another one.
    video::ScopeMaker maker(0);
    cv::Mat scope;
    if (!maker.make(frame.get(), orientation, kind, crop, scope)) {
        error = maker.error();
        return {};
    }
    return scope;
}

// The shown frame is held to the last one of the lane. With a frameCount of 0 the result is
// negative, which fullResolutionFrame answers with an empty picture.
int frameToSave(const VideoLane& lane) { return std::min(lane.shownFrame(), lane.frameCount - 1); }

cv::Mat fullResolutionFrame(VideoLane& lane, int frame, video::FrameRef* decoded) {
    if (!lane.source.isOpened() || frame < 0) return {};
    // Frames read ahead go back first; afterwards the source stands where the frame
    // shown left it, as play and steps expect.
    lane.readAhead.putBack();
    lane.source.setLargestPictureSize(0, 0);
    cv::Mat picture;
    video::FrameRef held;
    const bool read =
        lane.source.seek(frame) && lane.source.read(picture, held) && !picture.empty();
    if (decoded) *decoded = read ? std::move(held) : video::FrameRef();
    // Put back before the failure return below, so the lane goes on with its fitted size whether
    // or not the read worked.
    lane.source.setLargestPictureSize(lane.fittedWidth, lane.fittedHeight);
    if (!read) return {};

    cv::Mat bgr;
    // Either branch gives a picture with pixels of its own, independent of the buffer the source
    // read into.
    if (picture.channels() == 4)
        cv::cvtColor(picture, bgr, cv::COLOR_BGRA2BGR);
    else
        bgr = picture.clone();
    // Pixels that are not square are stretched as the window shows them, never shrunk:
    // the wider or taller side grows, so no pixel of the frame is lost.
    const double shownProportions = lane.source.displayAspectRatio();
    const double storedProportions = static_cast<double>(bgr.cols) / bgr.rows;
    // A difference under a thousandth is taken as rounding and the frame stays as decoded.
    // Otherwise 1440x1080 shown at 16:9 has 1.333 stored against 1.778 shown, so the width grows
    // to 1080 * 16 / 9 = 1920; shown at 1:1, its height would grow to 1440.
    if (shownProportions <= 0 || std::fabs(shownProportions / storedProportions - 1) < 1e-3)
        return bgr;
    cv::Size size = bgr.size();
    if (shownProportions > storedProportions)
        size.width = static_cast<int>(std::lround(bgr.rows * shownProportions));
    else
        size.height = static_cast<int>(std::lround(bgr.cols / shownProportions));
    cv::Mat stretched;
    cv::resize(bgr, stretched, size, 0, 0, cv::INTER_CUBIC);
    return stretched;
}

// The canvas is black and as high as the taller picture, and the lower one is centred: beside 1080
// rows, 720 rows start at row 180. Both pictures need three channels, like the canvas.
cv::Mat sideBySide(const cv::Mat& left, const cv::Mat& right) {
    const int height = std::max(left.rows, right.rows);
    cv::Mat both(height, left.cols + right.cols, CV_8UC3, cv::Scalar::all(0));
    left.copyTo(both(cv::Rect(0, (height - left.rows) / 2, left.cols, left.rows)));
    right.copyTo(both(cv::Rect(left.cols, (height - right.rows) / 2, right.cols, right.rows)));
    return both;
}

// Works in two passes: every picture is first written in full under a temporary name, then all are
// renamed. The temporary files lie in the target folder itself, which keeps each rename within one
// folder. temporaries[i] belongs to pictures[i], and the second pass relies on that order.
bool writeAllOrNothing(const std::string& folder,
                       const std::vector<std::pair<std::string, cv::Mat>>& pictures,
                       std::string& error) {
    std::vector<std::string> temporaries;
    auto discard = [&temporaries] {
        for (const std::string& path : temporaries) std::remove(path.c_str());
    };
    for (const auto& [name, picture] : pictures) {
        std::vector<unsigned char> png;
        if (!kit::encodePng(picture, png)) {
            error = "cannot make a PNG of " + name;
            discard();
            return false;
        }
        std::string temporary;
        const int fd = createTemporary(folder, temporary);
        if (fd < 0) {
            error = "cannot write in " + folder + ": " + lastError();
            discard();
            return false;
        }
        // Noted before the first byte is written, so discard also removes a file left incomplete.
        temporaries.push_back(temporary);
        bool written = writeAll(fd, png);
        if (!written) error = "cannot write " + name + ": " + lastError();
        // Some write errors only show up at close, so it counts as part of writing. When writeAll
        // has already failed, its message is kept.
        if (::close(fd) != 0 && written) {
            error = "cannot write " + name + ": " + lastError();
            written = false;
        }
        if (!written) {
            discard();
            return false;
        }
    }
    // Every picture is complete: now they take their names. A rename within one
    // folder fails only in rare cases; the pictures named so far then go too.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string target = folder + "/" + pictures[i].first;
        if (std::rename(temporaries[i].c_str(), target.c_str()) != 0) {
            error = "cannot name " + target + ": " + lastError();
            for (std::size_t done = 0; done < i; ++done)
                std::remove((folder + "/" + pictures[done].first).c_str());
            // The first i temporary files no longer exist under their old names. If the third of
            // five renames fails, i is 2: two pictures go by their final names, and discard
            // removes the three temporary files left.
            temporaries.erase(temporaries.begin(), temporaries.begin() + static_cast<long>(i));
            discard();
            return false;
        }
    }
    return true;
}

void saveShownPair(VideoLane& video1, VideoLane& video2, std::optional<video::ScopeKind> scope,
                   const std::array<cv::Rect, 2>& crops) {
    const int frame1 = frameToSave(video1), frame2 = frameToSave(video2);
    // The decoded frames are kept beside the pictures because the scopes are made from them, not
    // from the converted and perhaps stretched copies.
    video::FrameRef decoded[2];
    const cv::Mat picture1 = fullResolutionFrame(video1, frame1, &decoded[0]);
    const cv::Mat picture2 = fullResolutionFrame(video2, frame2, &decoded[1]);
    if (picture1.empty() || picture2.empty()) {
        std::cout << "cannot save the pair: video " << (picture1.empty() ? 1 : 2)
                  << " has no frame to save" << std::endl;
        return;
    }
    char buffer[4096];
    // A working folder whose path does not fit the buffer makes getcwd fail, and nothing is saved.
    if (!::getcwd(buffer, sizeof buffer)) {
        std::cout << "cannot save the pair: the working folder: " << lastError() << std::endl;
        return;
    }
    const std::string folder = buffer;
    const PairFileNames names = pairFileNames(video1.filePath, frame1, video2.filePath, frame2);
    std::vector<std::pair<std::string, cv::Mat>> pictures = {
        {names.video1, picture1},
        {names.video2, picture2},
        {names.sideBySide, sideBySide(picture1, picture2)}};
    std::string error;
    if (scope) {
        const std::pair<const VideoLane*, const std::string*> lanes[] = {{&video1, &names.video1},
                                                                         {&video2, &names.video2}};
        // Index 0 is video 1 in decoded, lanes and crops alike. A scope that cannot be made gives
        // up the whole save, the plain frames included.
        for (int i = 0; i < 2; ++i) {
            cv::Mat picture = scopeToSave(decoded[i], lanes[i].first->source.orientation(), *scope,
                                          crops[i], error);
            if (picture.empty()) {
                std::cout << "cannot save the pair: no " << video::scopeName(*scope) << " of video "
                          << i + 1 << ": " << error << std::endl;
                return;
            }
            pictures.emplace_back(scopeFileName(*lanes[i].second, *scope), std::move(picture));
        }
    }
    if (!writeAllOrNothing(folder, pictures, error)) {
        std::cout << "cannot save the pair: " << error << std::endl;
        return;
    }
    for (const auto& picture : pictures)
        std::cout << "saved " << folder << "/" << picture.first << std::endl;
}

}  // namespace framepair
