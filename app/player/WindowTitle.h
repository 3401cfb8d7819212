#pragma once
#include <string>

namespace framepair {

struct VideoLane;

/// The window title names both files and the frame shown of each with its
/// presentation time: "framepair — a.mp4 120 (0:04.000) | b.mkv 118 (0:03.933)".
/// A time shows once the file's frame times are known (after its index is built).
/// An HDR video's part ends in its transfer and curve: "c.mkv 12 (0:00.400) [HDR PQ, mobius]".
/// With several renditions, video 2's part starts with the number of the one shown:
/// "... | 2/3 enc-3000k.mp4 118 (0:03.933)".
class WindowTitle {
public:
    /// Sets the window's title for the frames the lanes show, video 2 being rendition
    /// `rendition` of `renditions`; the title is made and set only when something in it
    /// changed.
    void show(const VideoLane& video1, const VideoLane& video2, int rendition = 1,
              int renditions = 1);

private:
    struct Shown {
        int frame1 = -1, frame2 = -1;
        bool timed1 = false, timed2 = false;
        std::string hdr1, hdr2;
        int rendition = 1;
        bool operator==(const Shown& o) const {
            return frame1 == o.frame1 && frame2 == o.frame2 && timed1 == o.timed1 &&
                   timed2 == o.timed2 && hdr1 == o.hdr1 && hdr2 == o.hdr2 &&
                   rendition == o.rendition;
        }
    };
    bool shownOnce_ = false;
    Shown last_;
};

/// The title for two files, the frames shown of each and their times in seconds
/// (a negative time: not known yet). A frame below 0: the file shows none. `hdr1` and
/// `hdr2`: the HDR label of each video (VideoLane::hdrLabel), "" for standard range.
/// `rendition` of `renditions` names video 2's number when there are several.
std::string windowTitleText(const std::string& path1, int frame1, double seconds1,
                            const std::string& path2, int frame2, double seconds2,
                            const std::string& hdr1 = "", const std::string& hdr2 = "",
                            int rendition = 1, int renditions = 1);

/// A presentation time as the title shows it: minutes, seconds and milliseconds
/// ("1:02.500"), hours in front from one hour on ("1:00:00.000").
std::string presentationTimeText(double seconds);

}  // namespace framepair
