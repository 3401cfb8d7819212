/*
 * Makes the clips for the frame map tests and scores a map against what the clips really show. One
 * barcode source is encoded first, and ffmpeg filter graphs turn it into the edited videos.
 * Because the pictures carry their own frame numbers, the truth is read back from the finished
 * files with barcodesOf() and handed to scoreMap(), so no list of expected frames has to follow
 * the edits. The clips share one temporary folder and are made on first use, then kept in
 * function-local statics for the rest of the program.
 */
#include "MapClips.h"

#include <algorithm>
#include <map>

#include <opencv2/core.hpp>

#include "video/VideoSource.h"

namespace maptest {

namespace {

using testsupport::runFfmpeg;
using testsupport::shellQuote;

// Lives until the program ends, because the paths handed out are used by many tests.
testsupport::TempDir& folder() {
    static testsupport::TempDir dir;
    return dir;
}

// The spaces at both ends let it be joined straight to the words around it. It is set up before
// main() and must not be needed earlier, so the functions here are not for other files' static
// initialisers.
const std::string x264 = " -c:v libx264 -preset ultrafast -crf 20 -pix_fmt yuv420p ";

// The source through a filter graph (-filter_complex, the source is input 0 and `extra`
// inputs follow) into a new H.264 file.
std::string edited(const std::string& name, const std::string& graph, const std::string& extra = "",
                   const std::string& codec = x264) {
    const std::string path = folder().file(name);
    // The graph must name its result [out], the one stream that is mapped. It stands in double
    // quotes for the shell, so it may hold single quotes but no double ones.
    runFfmpeg("-i " + shellQuote(sourceClip()) + " " + extra + " -filter_complex \"" + graph +
              "\" -map \"[out]\"" + codec + shellQuote(path));
    return path;
}

}  // namespace

// 600 frames are 20 s at 30 frames/s. The frame ranges and picture sizes in mapCases() rely on
// these numbers.
const std::string& sourceClip() {
    static const std::string path = [] {
        const std::string p = folder().file("source.mp4");
        testsupport::makeBarcodeClip(p, 600, 320, 180, 30);
        return p;
    }();
    return path;
}

const std::vector<MapCase>& mapCases() {
    static const std::vector<MapCase> cases = [] {
        const std::string& s = sourceClip();
        // Become inputs 1 (120 frames of test pictures) and 2 (90 black frames) after the source,
        // input 0. Their size and rate equal the source's, so that concat can join them.
        const std::string other =
            "-f lavfi -t 4 -i testsrc2=size=320x180:rate=30 -f lavfi -t 3 -i "
            "color=black:size=320x180:rate=30";
        // `to` is not included: trim(0, 300) and trim(300, 600) meet without a gap or a shared
        // frame. The timestamps restart at 0, as concat expects of each part.
        auto trim = [](int from, int to, const std::string& label) {
            return "[0]trim=start_frame=" + std::to_string(from) +
                   ":end_frame=" + std::to_string(to) + ",setpts=PTS-STARTPTS[" + label + "];";
        };
        std::vector<MapCase> c;
        // Drops frames 5, 42, 79 and so on, 17 of the 600. The new timestamps close the gaps,
        // which could otherwise be filled again with repeated frames.
        c.push_back({"one frame in 37 dropped", s,
                     edited("dropped.mp4",
                            "[0]select='not(eq(mod(n\\,37)\\,5))',"
                            "setpts=N/FRAME_RATE/TB[out]")});
        c.push_back(
            {"frames repeated: 30 to 36 frames/s", s, edited("repeated2.mp4", "[0]fps=36[out]")});
        // The edited clip is video 1 here, so several of its frames may map to one frame of video
        // 2.
        c.push_back({"video 1 repeats frames: 30 to 40 frames/s",
                     edited("repeated1.mp4", "[0]fps=40[out]"), s});
        c.push_back(
            {"frames dropped: 30 to 24 frames/s", s, edited("fewer.mp4", "[0]fps=24[out]")});
        // FrameMapTest.cpp finds this case by its text, and expects exactly frames 200 to 299 to
        // be missing.
        c.push_back({"a span of 100 frames removed", s,
                     edited("removed.mp4",
                            "[0]select='not(between(n\\,200\\,299))',"
                            "setpts=N/FRAME_RATE/TB[out]")});
        c.push_back(
            {"3 s of black inserted", s,
             edited("black.mp4",
                    trim(0, 300, "a") + trim(300, 600, "b") + "[a][2][b]concat=n=3[out]", other)});
        c.push_back(
            {"4 s of other pictures inserted", s,
             edited("other.mp4",
                    trim(0, 250, "a") + trim(250, 600, "b") + "[a][1][b]concat=n=3[out]", other)});
        c.push_back({"a late start: video 2 from frame 45", s,
                     edited("late.mp4", "[0]trim=start_frame=45,setpts=PTS-STARTPTS[out]")});
        // Source frame k is frame k + 120 of video 2.
        c.push_back({"an early start: 4 s of other pictures first", s,
                     edited("early.mp4", "[1][0]concat=n=2[out]", other)});
        c.push_back(
            {"video 1 starts 2 s before video 2", s,
             edited("starts-later.mp4", "[0]trim=start_frame=60,setpts=PTS-STARTPTS[out]")});
        c.push_back(
            {"half the size, HEVC at 60 kbit/s", s,
             edited("small.mkv", "[0]scale=160:90[out]", "",
                    " -c:v libx265 -preset ultrafast -b:v 60k -x265-params log-level=error ")});
        // A signature has its mean taken out and its deviation scaled to a fixed value, which
        // cancels brightness and contrast; the gamma also bends the tones.
        c.push_back({"brighter, less contrast", s,
                     edited("bright.mp4", "[0]eq=brightness=0.06:contrast=0.9:gamma=1.1[out]")});
        // Edits within the first frames, before the picture could be confirmed anywhere.
        auto selected = [](const std::string& name, const std::string& keep) {
            return edited(name, "[0]select='" + keep + "',setpts=N/FRAME_RATE/TB[out]");
        };
        // The last value, true, asks for a map without one wrong frame; the cases without it may
        // miss a few.
        c.push_back({"frame 0 dropped", s, selected("start-dropped0.mp4", "gte(n\\,1)"), true});
        c.push_back({"frame 2 dropped", s, selected("start-dropped2.mp4", "not(eq(n\\,2))"), true});
        c.push_back({"frames 1-3 dropped", s,
                     selected("start-dropped1-3.mp4", "not(between(n\\,1\\,3))"), true});
        c.push_back({"frames 1-20 dropped: frame 0 alone before them", s,
                     selected("start-dropped1-20.mp4", "not(between(n\\,1\\,20))"), true});
        // Source frame 1 moves to frame 1 + `frames`. The inserted part is cut from the start of
        // its input, so its timestamps need no reset.
        auto insertedAtFrame1 = [&](const std::string& name, int frames) {
            return edited(name,
                          trim(0, 1, "a") + trim(1, 600, "b") + "[1]trim=end_frame=" +
                              std::to_string(frames) + "[x];[a][x][b]concat=n=3[out]",
                          other);
        };
        c.push_back({"a frame of other pictures inserted at frame 1", s,
                     insertedAtFrame1("start-inserted1.mp4", 1), true});
        c.push_back({"1 s of other pictures inserted at frame 1", s,
                     insertedAtFrame1("start-inserted1-30.mp4", 30), true});
        c.push_back({"frame 0 repeated", s,
                     edited("start-repeated0.mp4",
                            "[0]loop=loop=1:size=1:start=0,setpts=N/FRAME_RATE/TB[out]"),
                     true});
        // The same after a span only video 2 has, longer than a window: there the picture
        // is picked up again after 2 frames followed by a dropped span.
        c.push_back({"7 s inserted after frame 150, then frames 153-170 dropped", s,
                     edited("after-lost.mp4",
                            trim(0, 151, "a") + trim(151, 153, "b") + trim(171, 600, "c") +
                                "[a][1][2][b][c]concat=n=5[out]",
                            other),
                     true});
        // select counts from the start of the trimmed part, so the first frame it drops is source
        // frame 403. Source frame 400 lands at 150 + 170 + 90 = 410.
        c.push_back({"a mix: removed, black inserted, dropped, twice the size", s,
                     edited("mix.mp4",
                            trim(0, 150, "a") + trim(230, 400, "b") + trim(400, 600, "c") +
                                "[c]select='not(eq(mod(n\\,29)\\,3))',setpts=N/FRAME_RATE/TB[d];"
                                "[a][b][2][d]concat=n=4,scale=640:360[out]",
                            other)});
        return c;
    }();
    return cases;
}

// None comes from the barcode source, so no map is right for them: one moves but shows other
// pictures, one has detail but no movement, one has neither.
const BadClips& badClips() {
    static const BadClips clips = [] {
        BadClips b{folder().file("unrelated.mp4"), folder().file("still.mp4"),
                   folder().file("black.mp4")};
        runFfmpeg("-f lavfi -i mandelbrot=size=320x180:rate=30 -t 8" + x264 +
                  shellQuote(b.unrelated));
        runFfmpeg("-f lavfi -i smptebars=size=320x180:rate=30 -t 6" + x264 + shellQuote(b.still));
        runFfmpeg("-f lavfi -i color=black:size=320x180:rate=30 -t 6" + x264 + shellQuote(b.black));
        return b;
    }();
    return clips;
}

// The index in the list is the frame number, so unreadable frames keep their place. A file that
// does not open gives an empty list.
std::vector<int> barcodesOf(const std::string& path) {
    std::vector<int> codes;
    video::VideoSource source;
    if (!source.open(path)) return codes;
    cv::Mat picture;
    while (source.read(picture)) codes.push_back(testsupport::readBarcode(picture));
    return codes;
}

MapScore scoreMap(const std::vector<int>& map, const std::vector<int>& codes1,
                  const std::vector<int>& codes2) {
    std::map<int, std::vector<int>> framesOf2;  // barcode -> frames of video 2 showing it
    for (int j = 0; j < static_cast<int>(codes2.size()); ++j)
        if (codes2[j] >= 0) framesOf2[codes2[j]].push_back(j);
    // The truth: the first frame of video 2 with video 1's barcode, or -1.
    std::vector<int> truth(codes1.size(), -1);
    // count() comes first because operator[] would add an empty list, and [0] would then read past
    // its end.
    for (std::size_t i = 0; i < codes1.size(); ++i)
        if (codes1[i] >= 0 && framesOf2.count(codes1[i])) truth[i] = framesOf2[codes1[i]][0];
    MapScore score;
    score.frames = static_cast<int>(std::min(map.size(), codes1.size()));
    for (int i = 0; i < score.frames; ++i) {
        const int j = map[i];
        // A frame mapped to nothing is right only if video 2 never shows its barcode. Otherwise
        // any frame with the same barcode will do: if frames 36 and 37 both show 30, either is
        // right.
        const bool right =
            j < 0 ? truth[i] < 0
                  : j < static_cast<int>(codes2.size()) && codes1[i] >= 0 && codes2[j] == codes1[i];
        if (right) {
            ++score.right;
            continue;
        }
        score.wrong.push_back(i);
        // Next to an edit: the truth does not step by one frame on both sides of i.
        auto steady = [&](int a, int b) {
            // With frames 200 to 299 removed, a mistake at 199 is not held against the map here,
            // since the truth steps from 198 to 199 but not on to 200. One at 100 is, with the
            // truth running 99, 100, 101. The first and last frames lack a neighbour and never
            // count as far from an edit.
            return a >= 0 && b < score.frames && truth[a] >= 0 && truth[b] == truth[a] + 1;
        };
        if (steady(i - 1, i) && steady(i, i + 1)) score.wrongFarFromEdits.push_back(i);
    }
    return score;
}

}  // namespace maptest
