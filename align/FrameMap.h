#pragma once
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "align/Signatures.h"

namespace align {

/// How the frame map weighs its choices. The costs are in units of a frame's own
/// movement (how far its picture is from its neighbours'), so that a slow scene and a
/// fast one are judged alike.
struct MapSettings {
    int committed = 64;  ///< frames of video 1 decided per window
    int lookahead = 64;  ///< frames of video 1 beyond them that help decide them
    int reach = 64;      ///< frames of video 2 a window may skip beyond the frames it maps
    /// Frames of video 2 searched ahead for video 1's picture once it is lost (an
    /// inserted span longer than `reach`, a late start).
    int searchFrames = 9000;
    int confirmFrames = 6;  ///< frames that must match one after another to pick up again
};

/// For every frame of video 1, the frame of video 2 that shows the same picture, or -1.
struct FrameMap {
    enum class Outcome { found, noMatch, still, unreadable, cancelled };
    Outcome outcome = Outcome::noMatch;
    std::vector<int> frame2;      ///< one a frame of video 1; -1: video 2 does not have it
    int frames2 = 0;              ///< the frames of video 2
    std::vector<bool> repeated2;  ///< a frame of video 2 that shows its previous frame again
    std::string message;          ///< the one line for a still or black video, or an error

    int frames1() const { return static_cast<int>(frame2.size()); }
    /// The offset when the map is one: every frame of video 1 that video 2 has at that
    /// offset is mapped there, and no other.
    std::optional<int> plainOffset() const;
    /// The frame of video 2 to show with video 1's `frame1`: its mapped frame, or across a
    /// span video 2 does not have, the last one mapped before it (the first after it at
    /// the start); -1 when nothing is mapped.
    int shownFrame2(int frame1) const;
};

/// Maps the frames of video 1 onto those of video 2 from their signatures: a monotonic
/// alignment (each frame matched, repeated or left out, frames of video 2 skipped) found
/// window by window, and where the picture is lost, a search ahead in both videos.
/// Memory stays bounded by the windows; time grows with the videos' length.
FrameMap mapFrames(const Signatures& video1, const Signatures& video2,
                   const std::atomic<bool>* cancel = nullptr, const MapSettings& settings = {});

/// A run of the map: frames of video 1 shown by frames of video 2 (some repeated), frames
/// of video 1 that video 2 does not have, or frames of video 2 that video 1 does not have.
struct MapSegment {
    enum class Kind { matched, notInVideo2, notInVideo1 };
    Kind kind = Kind::matched;
    int first1 = -1, last1 = -1;  ///< video 1's frames (matched, notInVideo2)
    int first2 = -1, last2 = -1;  ///< video 2's frames (matched, notInVideo1)
    /// "video 1 0-299 = video 2 0-299", "video 1 300-302: not in video 2", ...
    std::string line() const;
};

/// The map's runs in the order of the videos.
std::vector<MapSegment> segmentsOf(const FrameMap& map);

/// What the map found, counted.
struct MapSummary {
    int matched = 0;   ///< frames of video 1 that video 2 has
    int dropped = 0;   ///< frames of video 1 that video 2 does not have
    int repeated = 0;  ///< frames that show the frame before them again (in either video)
    int inserted = 0;  ///< frames of video 2 that video 1 does not have
    std::string line() const;
};
MapSummary summaryOf(const FrameMap& map);

/// The map's one line when it is not found (no match, a still or black video, ...).
std::string mapProblemLine(const FrameMap& map);

}  // namespace align
