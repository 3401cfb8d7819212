/*
 * Puts together the window's title from two lanes and hands it to the window only when a compared
 * value has changed. `show` gathers frames, HDR labels and the rendition's number into a `Shown`,
 * compares it with the last one, and only then asks for frame times and builds the text.
 * `windowTitleText` joins one `videoPart` per file. Values below zero stand for "no frame" and "no
 * time" all along this path, and an empty HDR label leaves its brackets out.
 */
#include "app/player/WindowTitle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/lanes/VideoLane.h"
#include "kit/Runtime.h"

namespace framepair {

namespace {

/// The file name without its folders, as one line of text: control characters
/// (a line end in a file name, say) become "?".
std::string shownName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The cast matters where `char` is signed: the bytes of a UTF-8 letter would be negative there
    // and be taken for control characters.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return name;
}

// A frame below 0 leaves out the time too, whatever `seconds` says.
std::string videoPart(const std::string& path, int frame, double seconds, const std::string& hdr) {
    std::string part = shownName(path);
    if (frame >= 0) {
        part += " " + std::to_string(frame);
        if (seconds >= 0) part += " (" + presentationTimeText(seconds) + ")";
    }
    if (!hdr.empty()) part += " [" + hdr + "]";
    return part;
}

}  // namespace

std::string presentationTimeText(double seconds) {
    // Rounded to whole milliseconds before it is split, so a carry reaches every field: 59.9996 s
    // becomes 60000 ms and reads "1:00.000", not "0:60.000".
    const long long millis = std::llround(std::max(0.0, seconds) * 1000);
    const long long totalSeconds = millis / 1000, minutes = totalSeconds / 60;
    char text[48];
    // 3723.5 s is 62 minutes, so it takes the second form and reads "1:02:03.500".
    if (minutes < 60)
        std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", minutes, totalSeconds % 60,
                      millis % 1000);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", minutes / 60, minutes % 60,
                      totalSeconds % 60, millis % 1000);
    return text;
}

std::string windowTitleText(const std::string& path1, int frame1, double seconds1,
                            const std::string& path2, int frame2, double seconds2,
                            const std::string& hdr1, const std::string& hdr2, int rendition,
                            int renditions) {
    const std::string number =
        renditions > 1 ? std::to_string(rendition) + "/" + std::to_string(renditions) + " " : "";
    return "framepair \u2014 " + videoPart(path1, frame1, seconds1, hdr1) + " | " + number +
           videoPart(path2, frame2, seconds2, hdr2);
}

void WindowTitle::show(const VideoLane& video1, const VideoLane& video2, int rendition,
                       int renditions) {
    // A video that did not open shows no frame; past its end (playing alone)
    // a video shows its last frame.
    auto frameOf = [](const VideoLane& lane) {
        // A frame count of 0 gives -1 here as well, so such a file is named without a frame.
        return lane.source.isOpened() ? std::min(lane.shownFrame(), lane.frameCount - 1) : -1;
    };
    // `timesKnown` is compared too: the title is made again when the times arrive, even while the
    // frame stands still. Anything new that can change the title needs a field in `Shown` and its
    // `operator==`.
    const Shown now{frameOf(video1),
                    frameOf(video2),
                    video1.source.timesKnown(),
                    video2.source.timesKnown(),
                    video1.hdrLabel(),
                    video2.hdrLabel(),
                    rendition};
    // `shownOnce_` is needed because a first state with no video opened can equal the default
    // `Shown`, and the title would then not be set.
    if (shownOnce_ && now == last_) return;
    shownOnce_ = true;
    last_ = now;
    // The times are asked only once known: asking earlier would wait for the index.
    auto secondsOf = [](const VideoLane& lane, int frame, bool timed) {
        return timed && frame >= 0 ? lane.source.frameTime(frame) : -1.0;
    };
    kit::setWindowTitle(windowTitleText(video1.filePath, now.frame1,
                                        secondsOf(video1, now.frame1, now.timed1), video2.filePath,
                                        now.frame2, secondsOf(video2, now.frame2, now.timed2),
                                        now.hdr1, now.hdr2, rendition, renditions));
}

}  // namespace framepair
