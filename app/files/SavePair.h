#pragma once
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "video/Scope.h"

namespace framepair {

struct VideoLane;

/// The names "f" saves the pair under: each video's frame ("a.mp4-120.png",
/// "b.mkv-118.png") and the two side by side ("a.mp4-120_b.mkv-118.png").
struct PairFileNames {
    std::string video1, video2, sideBySide;
};

/// The name a video's scope is saved under beside its frame ("a.mp4-120.png" with its
/// waveform: "a.mp4-120-waveform.png").
std::string scopeFileName(const std::string& frameFileName, video::ScopeKind kind);

/// The names for these files at these frames. Only the file names are used,
/// never their folders, and anything that is not plain text in a name (a
/// separator, a control character) becomes "_", so a name always stays in the
/// folder it is written to; two videos of the same name get "_1" and "_2".
PairFileNames pairFileNames(const std::string& path1, int frame1, const std::string& path2,
                            int frame2);

/// The frame the lane shows (past its end, playing alone: its last frame).
int frameToSave(const VideoLane& lane);

/// The lane's frame read again at the video's own resolution: turned and with its
/// colours as shown, and stretched to the proportions it is shown in when its
/// pixels are not square. Three-byte BGR; empty when it cannot be read. With `decoded`,
/// the frame as decoded too.
cv::Mat fullResolutionFrame(VideoLane& lane, int frame, video::FrameRef* decoded = nullptr);

/// Two pictures side by side on black, each centred on the height of the taller.
cv::Mat sideBySide(const cv::Mat& left, const cv::Mat& right);

/// Writes the pictures as PNG files into the folder, all of them or none: each is
/// written to a temporary file there first, and only when all are complete are
/// they renamed to their names. False, with the reason in `error`, when nothing
/// was written.
bool writeAllOrNothing(const std::string& folder,
                       const std::vector<std::pair<std::string, cv::Mat>>& pictures,
                       std::string& error);

/// The scope of a decoded frame (of `crop` of it as shown; empty: the whole frame), at
/// the filter's own size, BGR; empty, with the reason in `error`, when none can be made.
cv::Mat scopeToSave(const video::FrameRef& frame, const video::Orientation& orientation,
                    video::ScopeKind kind, const cv::Rect& crop, std::string& error);

/// What "f" does: saves the frames both lanes show and the pair side by side into
/// the working folder, with each video's scope beside its frame while scopes are
/// shown, and prints the paths, or one line saying why not.
void saveShownPair(VideoLane& video1, VideoLane& video2,
                   std::optional<video::ScopeKind> scope = std::nullopt,
                   const std::array<cv::Rect, 2>& crops = {});

}  // namespace framepair
