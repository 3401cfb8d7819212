#include "app/batch/AlignCommand.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>

#include "align/Offset.h"

namespace framepair {

int alignCommand(const std::string& video1, const std::string& video2) {
    const std::atomic<bool> never{false};
    // Progress rewrites one line of the terminal; in a file or a pipe it would only clutter.
    const bool showProgress = isatty(STDERR_FILENO);
    int shown = -1;
    auto progress = [&](double share) {
        const int percent = static_cast<int>(share * 100);
        if (!showProgress || percent == shown) return;
        shown = percent;
        std::fprintf(stderr, "\raligning: %d %%", percent);
        std::fflush(stderr);
    };
    const align::OffsetResult result = align::findOffset(video1, video2, never, progress);
    if (showProgress) std::fprintf(stderr, "\r\033[K");
    if (result.outcome == align::OffsetResult::Outcome::unreadable) {
        std::cerr << "framepair: " << result.line() << std::endl;
        return 1;
    }
    std::cout << result.line() << std::endl;
    return 0;
}

}  // namespace framepair
