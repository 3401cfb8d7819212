#include "app/Options.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace framepair {

namespace {

/// A whole decimal number in [minimum, INT_MAX], nothing else.
bool parseCount(const std::string& text, int minimum, int& out) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno != 0 || value < minimum || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

/// A whole decimal number, negative or not, within int.
bool parseOffset(const std::string& text, int& out) {
    const bool negative = !text.empty() && (text[0] == '-' || text[0] == '+');
    int magnitude = 0;
    if (!parseCount(negative ? text.substr(1) : text, 0, magnitude)) return false;
    out = text[0] == '-' ? -magnitude : magnitude;
    return true;
}

bool hasSuffix(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    std::string tail = s.substr(s.size() - suffix.size());
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == suffix;
}

/// An argument as a one-line message can show it: control characters (a line
/// end, a terminal escape) written as \xNN, so the message stays one plain line.
std::string printable(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f)
            out += std::string("\\x") + hex[c >> 4] + hex[c & 0xf];
        else
            out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

const std::vector<ControlHelp>& optionHelp() {
    static const std::vector<ControlHelp> options = {
        {"--at N1,N2",
         "start with video 1 at frame N1, video 2 at frame N2 and the main timeline at the earlier "
         "of the two"},
        {"--snapshot FILE.png", "run N frames, write the window to FILE.png and quit"},
        {"--frames N", "frames to run before the snapshot (default 1)"},
        {"--no-pacing", "run frames back to back (for benchmarks)"},
        {"--metrics",
         "no window: print the PSNR Y, PSNR and SSIM of every frame pair, then a summary"},
        {"--offset N", "with --metrics: measure video 1 frame k against video 2 frame k + N"},
        {"--csv FILE", "with --metrics: write the lines of the frame pairs to FILE"},
        {"--help", "this text, with the keys and controls"},
        {"--version", "the program's version"},
    };
    return options;
}

std::string usageText() {
    std::string text =
        "usage: framepair [VIDEO1 VIDEO2] [--at N1,N2] [--snapshot FILE.png [--frames N]]\n"
        "       framepair --metrics VIDEO1 VIDEO2 [--offset N] [--csv FILE]\n"
        "       framepair --help | --version\n"
        "\n"
        "Without videos, the first two files of video/ in the data folder (by name) are compared;\n"
        "the data folder is data/ beside the program when built, PREFIX/share/framepair/ when\n"
        "installed, or the folder that the environment variable FRAMEPAIR_DATA names.\n";
    size_t width = 0;
    for (const ControlHelp& row : optionHelp()) width = std::max(width, row.control.size());
    for (const ControlHelp& row : optionHelp())
        text += "  " + row.control + std::string(width - row.control.size() + 1, ' ') + row.action +
                "\n";
    return text;
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    std::vector<std::string> videos;
    bool framesGiven = false;
    bool offsetGiven = false;
    auto fail = [&](const std::string& message) {
        parsed.error = message;
        return parsed;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            o.showHelp = true;
        } else if (arg == "--version") {
            o.showVersion = true;
        } else if (arg == "--no-pacing") {
            o.pacing = false;
        } else if (arg == "--metrics") {
            o.metrics = true;
        } else if (arg == "--offset") {
            if (!value(text) || !parseOffset(text, o.offset))
                return fail("--offset needs a whole number of frames, as in --offset -3");
            offsetGiven = true;
        } else if (arg == "--csv") {
            if (!value(o.csvPath) || o.csvPath.empty()) return fail("--csv needs a file name");
        } else if (arg == "--snapshot") {
            if (!value(o.snapshotPath) || o.snapshotPath.empty())
                return fail("--snapshot needs a file name");
            if (!hasSuffix(o.snapshotPath, ".png")) return fail("--snapshot writes a .png file");
        } else if (arg == "--frames") {
            if (!value(text) || !parseCount(text, 1, o.frames))
                return fail("--frames needs a whole number of at least 1");
            framesGiven = true;
        } else if (arg == "--at") {
            const auto comma = value(text) ? text.find(',') : std::string::npos;
            int first = 0, second = 0;
            if (comma == std::string::npos || !parseCount(text.substr(0, comma), 0, first) ||
                !parseCount(text.substr(comma + 1), 0, second))
                return fail("--at needs two frame numbers, as in --at 120,118");
            o.startFrames = std::make_pair(first, second);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option " + printable(arg));
        } else {
            videos.push_back(arg);
        }
    }
    if (videos.size() == 1 || videos.size() > 2) return fail("give two videos or none");
    if (videos.size() == 2) {
        if (videos[0].empty() || videos[1].empty()) return fail("a video path is empty");
        o.video1 = videos[0];
        o.video2 = videos[1];
    }
    if (framesGiven && o.snapshotPath.empty()) return fail("--frames goes with --snapshot");
    if ((offsetGiven || !o.csvPath.empty()) && !o.metrics)
        return fail(std::string(offsetGiven ? "--offset" : "--csv") + " goes with --metrics");
    if (o.metrics && o.video1.empty()) return fail("--metrics needs two videos");
    if (o.metrics && (!o.snapshotPath.empty() || o.startFrames))
        return fail("--metrics opens no window: --snapshot and --at do not go with it");
    return parsed;
}

}  // namespace framepair
