#pragma once
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Clips.h"

namespace apptest {

/// A reference and renditions of it, made in a folder of their own: 50 frames of a moving
/// pattern at 25 frames/s, 160 x 90, stored losslessly, and clips made from it.
struct RenditionFiles {
    testsupport::TempDir dir;
    std::string source = dir.file("source.mkv");
    std::string later, shorter, slower;        ///< from frame 3 on; 30 frames; at 20 frames/s
    std::string text = dir.file("notes.mp4");  ///< not a video

    RenditionFiles() {
        made_ = testsupport::runFfmpeg(
            "-f lavfi -i testsrc2=size=160x90:rate=25 -frames:v 50 "
            "-c:v ffv1 " +
            testsupport::shellQuote(source));
        for (const auto& [name, filters] :
             std::vector<std::pair<std::string, std::string>>{{"noise-4.mkv", "noise=alls=4"},
                                                              {"noise-12.mkv", "noise=alls=12"},
                                                              {"blur.mkv", "boxblur=2"}})
            ladder_.push_back(derived(name, filters));
        later = derived("later.mkv", "trim=start_frame=3,setpts=PTS-STARTPTS");
        shorter = derived("short.mkv", "trim=end_frame=30");
        slower = derived("slow.mkv", "fps=20");
        std::ofstream(text) << "not a video at all\n";
        EXPECT_TRUE(made_) << "ffmpeg made the clips";
    }
    /// Three renditions, from the best to the worst.
    const std::vector<std::string>& ladder() const { return ladder_; }

private:
    std::string derived(const std::string& name, const std::string& filters) {
        const std::string path = dir.file(name);
        made_ = made_ && testsupport::runFfmpeg("-i " + testsupport::shellQuote(source) + " -vf " +
                                                testsupport::shellQuote(filters) + " -c:v ffv1 " +
                                                testsupport::shellQuote(path));
        return path;
    }
    bool made_ = true;
    std::vector<std::string> ladder_;
};

}  // namespace apptest
