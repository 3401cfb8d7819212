/*
 * Learns a clip's frame timing by running ffprobe twice, once for the stream's time base and
 * average rate and once for the frame timestamps, and parsing the printed text. A missing base,
 * rate or timestamp list makes the whole result empty, so a caller never gets half-filled times.
 */
#include "Probe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "Clips.h"

namespace testsupport {

namespace {

// Captures standard output only; a non-zero exit discards whatever was read.
std::optional<std::string> output(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    if (pclose(pipe) != 0) return std::nullopt;
    return text;
}

// strtoll stops at the slash, so "30000/1001" gives 30000 and 1001. "0/0", which ffprobe prints
// for an unknown rate, is refused by the check on den.
bool parseRational(const std::string& text, Rational& out) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    out.num = std::strtoll(text.c_str(), nullptr, 10);
    out.den = std::strtoll(text.c_str() + slash + 1, nullptr, 10);
    return out.den > 0;
}

}  // namespace

std::optional<ProbedTimes> probeFrameTimes(const std::string& clip) {
    const std::string probe = "ffprobe -v error -select_streams v:0 ";
    const auto stream =
        output(probe + "-show_entries stream=time_base,avg_frame_rate -of default=nw=1 " +
               shellQuote(clip));
    const auto frames = output(probe + "-show_entries frame=pts -of csv=p=0 " + shellQuote(clip));
    ProbedTimes times;
    bool haveBase = false, haveRate = false;
    if (stream) {
        std::istringstream lines(*stream);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("time_base=", 0) == 0)
                haveBase = parseRational(line.substr(10), times.timeBase);
            if (line.rfind("avg_frame_rate=", 0) == 0)
                haveRate = parseRational(line.substr(15), times.frameRate);
        }
    }
    if (frames) {
        std::istringstream lines(*frames);
        // Frames without a timestamp are skipped, so pts can be shorter than the clip.
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line != "N/A")
                times.pts.push_back(std::strtoll(line.c_str(), nullptr, 10));
    }
    if (!haveBase || !haveRate || times.pts.empty()) {
        std::cerr << "probeFrameTimes: ffprobe cannot tell the frame times of " << clip << "\n";
        return std::nullopt;
    }
    // Sorting makes pts[i] the i-th time shown, whatever order ffprobe printed.
    std::sort(times.pts.begin(), times.pts.end());
    return times;
}

}  // namespace testsupport
