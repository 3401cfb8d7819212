#pragma once
// Pairs of clips for the offset search, made once per test program: one recording
// (ffmpeg's moving test pictures) encoded twice at different sizes, bit rates and
// codecs, one of them cut at a later start, and clips that match nothing.
#include <cstdio>
#include <string>

#include "Clips.h"

namespace aligntest {

struct AlignClips {
    std::string source;   ///< 8 s of testsrc2, H.264 640 x 360 at 30 frames/s
    std::string cut;      ///< the same from 1.5 s on (45 frames later), HEVC 320 x 180, 150 kbit/s
    std::string life;     ///< 8 s of the game of life, H.264 320 x 240 at 25 frames/s
    std::string lifeCut;  ///< the same from 0.8 s on (20 frames later), VP9 160 x 120
    std::string unrelated;  ///< 8 s of a Mandelbrot zoom, VP9 320 x 180
    std::string still;      ///< 6 s of colour bars that never move
    std::string notAVideo;  ///< a text file
};

inline const AlignClips& alignClips() {
    static testsupport::TempDir dir;
    static const AlignClips clips = [] {
        AlignClips c{dir.file("source.mp4"),     dir.file("cut.mkv"),        dir.file("life.mp4"),
                     dir.file("life-cut.webm"),  dir.file("unrelated.webm"), dir.file("still.mp4"),
                     dir.file("not-a-video.mp4")};
        using testsupport::runFfmpeg;
        using testsupport::shellQuote;
        const std::string x264 = " -c:v libx264 -preset ultrafast -crf 20 -pix_fmt yuv420p ";
        const std::string vp9 = " -c:v libvpx-vp9 -deadline realtime -cpu-used 8 ";
        runFfmpeg("-f lavfi -i testsrc2=size=640x360:rate=30 -t 8" + x264 + shellQuote(c.source));
        runFfmpeg("-ss 1.5 -i " + shellQuote(c.source) +
                  " -vf scale=320:180 -c:v libx265 -preset ultrafast -b:v 150k"
                  " -x265-params log-level=error " +
                  shellQuote(c.cut));
        runFfmpeg("-f lavfi -i life=size=320x240:rate=25:mold=10:ratio=0.5 -t 8" + x264 +
                  shellQuote(c.life));
        runFfmpeg("-ss 0.8 -i " + shellQuote(c.life) + " -vf scale=160:120" + vp9 + "-b:v 300k " +
                  shellQuote(c.lifeCut));
        runFfmpeg("-f lavfi -i mandelbrot=size=320x180:rate=30 -t 8" + vp9 + "-b:v 200k " +
                  shellQuote(c.unrelated));
        runFfmpeg("-f lavfi -i smptebars=size=320x240:rate=30 -t 6" + x264 + shellQuote(c.still));
        FILE* text = std::fopen(c.notAVideo.c_str(), "w");
        if (text) {
            std::fputs("this is not a video\n", text);
            std::fclose(text);
        }
        return c;
    }();
    return clips;
}

}  // namespace aligntest
