#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Controls.h"
#include "app/views/Views.h"
#include "video/HdrSignal.h"
#include "video/RawName.h"
#include "video/Scope.h"

namespace framepair {

/// What the command line asked for. Without arguments the program lists
/// data/video/ and opens the window, nothing else.
struct Options {
    std::string video1, video2;  ///< empty: take the first two files of data/video/
    /// Every rendition compared with video 1 (video2 first); video 2 shows one at a time.
    std::vector<std::string> renditions;
    std::string snapshotPath;  ///< write the window to this PNG after `frames` frames, then quit
    int frames = 1;
    std::optional<std::pair<int, int>> startFrames;  ///< --at N1,N2
    bool pacing = true;                              ///< false: frames back to back (benchmarks)
    ViewStart views;                                 ///< --view, --wipe, --zoom
    bool metrics = false;  ///< --metrics: measure every frame pair, no window
    int offset = 0;        ///< --offset N: video 2 frame k + N is measured against video 1 frame k
    /// --offset given once per rendition: each rendition's own (else empty).
    std::vector<int> offsets;
    std::string reportPath;  ///< --report FILE.html: the HTML report of --metrics
    std::string csvPath;     ///< --csv FILE: the measured pairs go there
    bool showHelp = false;
    bool showVersion = false;
    bool timeLocked = false;                                ///< --sync time
    video::ToneCurve toneCurve = video::kDefaultToneCurve;  ///< --tonemap CURVE
    std::optional<video::ScopeKind> scopes;  ///< --scopes waveform|vectorscope|histogram
    bool scopesOfWholeFrame = false;         ///< --scopes-whole
    // Alignment without a window: --align A B prints the offset of B against A.
    bool alignOnly = false;
    std::string mapPath;  ///< --map FILE: --align writes the frame map there, --metrics reads it
    video::RawOptions
        raw;  ///< --size, --pixel-format, --rate: for raw files whose names do not say
};

struct ParsedOptions {
    Options options;
    std::string error;  ///< empty when the arguments were understood
};

/// Reads the arguments (without the program name).
ParsedOptions parseOptions(const std::vector<std::string>& args);

/// The command-line options and what each does, in the order --help lists them
/// (the man page is made from the same table).
const std::vector<ControlHelp>& optionHelp();

/// The usage lines and the options.
std::string usageText();

}  // namespace framepair
