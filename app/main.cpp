// framepair: compares two videos frame by frame, side by side.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/batch/AlignCommand.h"
#include "app/player/ComparisonApp.h"
#include "app/Controls.h"
#include "app/batch/MetricsBatch.h"
#include "app/Options.h"
#include "app/files/VideoFolder.h"
#include "kit/DataPath.h"
#include "kit/GlutWindow.h"

namespace {

constexpr int windowWidth = 1300;
constexpr int windowHeight = 650;

}  // namespace

int main(int argc, char** argv) {
    using namespace framepair;
    // Each line is written out as it is said, also into a file or a pipe (which
    // would otherwise hold the lines back until the program ends).
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "framepair: " << parsed.error << " (see framepair --help)" << std::endl;
        return 2;
    }
    const Options& options = parsed.options;
    // Before any file is opened: raw files are opened on several threads.
    video::setRawOptions(options.raw);
    if (options.showHelp) {
        std::cout << purposeText() << "\n\n" << usageText() << "\n" << helpTable();
        return 0;
    }
    if (options.showVersion) {
        std::cout << "framepair " << FRAMEPAIR_VERSION << std::endl;
        return 0;
    }
    // Alignment alone needs no window, no display and no data folder.
    if (options.alignOnly) return alignCommand(options.video1, options.video2, options.mapPath);

    // Measuring needs no window, no display and no data folder.
    if (options.metrics) {
        MetricsBatchRequest request{options.video1,
                                    options.video2,
                                    options.offset,
                                    options.csvPath,
                                    isatty(STDERR_FILENO) == 1,
                                    options.mapPath};
        request.moreRenditions.assign(options.renditions.begin() + 1, options.renditions.end());
        request.offsets = options.offsets;
        request.reportPath = options.reportPath;
        return runMetricsBatch(request, std::cout, std::cerr);
    }

    // The font, pictures and video/ folder: beside the executable in the build
    // tree, in the share folder once installed, or where FRAMEPAIR_DATA says.
    kit::setDataRoot(
        kit::findDataRoot(std::getenv("FRAMEPAIR_DATA"), {"data", FRAMEPAIR_INSTALLED_DATA}));

    // Without two videos there is nothing to compare: say so before any window opens.
    if (options.video1.empty() && listVideoFolder().size() < 2) {
        std::cout << notEnoughVideosMessage() << std::endl;
        return 1;
    }

    kit::GlutWindow window;
    if (!window.setupOpenGL(windowWidth, windowHeight, kit::GlutWindow::Mode::windowed)) return 1;
    if (!options.snapshotPath.empty()) window.snapshotAfter(options.frames, options.snapshotPath);
    window.setPacing(options.pacing);

    VideoChoice choice{options.video1, options.video2, options.startFrames};
    choice.timeLocked = options.timeLocked;
    if (!options.renditions.empty())
        choice.morePaths.assign(options.renditions.begin() + 1, options.renditions.end());
    choice.views = options.views;
    choice.toneCurve = options.toneCurve;
    choice.scopes = options.scopes;
    choice.scopesOfWholeFrame = options.scopesOfWholeFrame;
    return window.runApp(std::make_unique<ComparisonApp>(choice));
}
