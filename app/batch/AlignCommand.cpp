#include "app/batch/AlignCommand.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "align/MapVideos.h"
#include "align/Offset.h"
#include "video/InputFile.h"

namespace framepair {

namespace {

// More segments than this are counted, not listed: the file has them all.
constexpr std::size_t kSegmentsListed = 12;

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

/// The map, a line a frame of video 1.
bool writeMap(const align::FrameMap& map, const std::string& path) {
    std::ofstream file(path, std::ios::trunc);
    for (int i = 0; i < map.frames1(); ++i) file << i << ',' << map.frame2[i] << '\n';
    file.flush();
    return static_cast<bool>(file);
}

int mapCommand(const std::string& video1, const std::string& video2, const std::string& mapPath,
               const align::Progress& progress) {
    if (sameFile(mapPath, video1) || sameFile(mapPath, video2)) {
        std::cerr << "framepair: --map " << mapPath
                  << " is one of the videos; it is not overwritten" << std::endl;
        return 1;
    }
    // Whether the file can be written is known before the files are read (appending to
    // it changes nothing); a file made for the test goes again if no map is written.
    const bool existed = std::filesystem::exists(mapPath);
    if (!std::ofstream(mapPath, std::ios::app)) {
        std::cerr << "framepair: cannot write " << mapPath << std::endl;
        return 1;
    }
    auto forget = [&] {
        if (!existed) std::remove(mapPath.c_str());
    };
    const std::atomic<bool> never{false};
    const align::FrameMap map = align::mapVideos(video1, video2, never, progress);
    if (progress) std::fprintf(stderr, "\r\033[K");
    if (map.outcome == align::FrameMap::Outcome::unreadable) {
        forget();
        std::cerr << "framepair: " << align::mapProblemLine(map) << std::endl;
        return 1;
    }
    if (map.outcome != align::FrameMap::Outcome::found) {
        forget();
        std::cout << align::mapProblemLine(map) << std::endl;
        return 1;
    }
    if (!writeMap(map, mapPath)) {
        std::cerr << "framepair: cannot write " << mapPath << std::endl;
        return 1;
    }
    const std::vector<align::MapSegment> segments = align::segmentsOf(map);
    for (std::size_t s = 0; s < segments.size() && s < kSegmentsListed; ++s)
        std::cout << segments[s].line() << "\n";
    if (segments.size() > kSegmentsListed)
        std::cout << "... " << segments.size() - kSegmentsListed << " more segments (all in "
                  << mapPath << ")\n";
    std::cout << align::summaryOf(map).line() << std::endl;
    return 0;
}

}  // namespace

int alignCommand(const std::string& video1, const std::string& video2, const std::string& mapPath) {
    // What a file says of itself as it opens (a raw file cut short), as --metrics says it.
    for (const std::string* path : {&video1, &video2}) {
        video::InputFile input;
        if (input.open(*path) && !input.notice().empty())
            std::cerr << "framepair: " << *path << ": " << input.notice() << std::endl;
    }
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
    if (!mapPath.empty())
        return mapCommand(video1, video2, mapPath,
                          showProgress ? align::Progress(progress) : align::Progress());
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
