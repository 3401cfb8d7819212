/*
 * Turns the command-line words into an Options value and builds the usage text. parseOptions works
 * in two stages: a loop reads each argument and checks its value alone, then a series of checks
 * after the loop judges combinations, so the options may come in any order. The first problem ends
 * the parse with a one-line message. The small parsers write their result only on success and
 * refuse trailing characters, so a mistyped number is an error and not a shorter number.
 */
#include "app/Options.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace framepair {

namespace {

/// A whole decimal number in [minimum, INT_MAX], nothing else.
bool parseCount(const std::string& text, int minimum, int& out) {
    // INT_MAX, 2147483647, has ten digits, so longer text is refused before conversion; leading
    // zeros count towards the ten. The digit check below also keeps out the blanks and signs that
    // strtol would accept.
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // strtol sets errno on overflow but never clears it, so an old value would look like a
    // failure. For 2147483648, a 32-bit long overflows and sets errno, while a 64-bit long holds
    // the value and the INT_MAX comparison refuses it.
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno != 0 || value < minimum || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

/// A plain decimal number (as in 0.25 or 4) within [minimum, maximum], nothing else.
bool parseNumber(const std::string& text, double minimum, double maximum, double& out) {
    if (text.empty() || text.size() > 20) return false;
    // Leaves out signs, exponents, hexadecimal, "inf" and "nan", all of which strtod would read.
    for (char c : text)
        if ((c < '0' || c > '9') && c != '.') return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The end pointer catches what the character check lets through: "1.2.3" stops at the second
    // point, and "." converts nothing. The range test is written as a negated "inside", so a value
    // that compares false with everything would be refused too.
    if (end != text.c_str() + text.size() || !(value >= minimum && value <= maximum)) return false;
    out = value;
    return true;
}

/// A whole decimal number, negative or not, within int.
bool parseOffset(const std::string& text, int& out) {
    // True for a plus as well as a minus: it only tells whether there is a sign to strip. "-3" is
    // parsed as "3" and negated below, while a sign alone leaves empty text, which parseCount
    // refuses.
    const bool negative = !text.empty() && (text[0] == '-' || text[0] == '+');
    int magnitude = 0;
    if (!parseCount(negative ? text.substr(1) : text, 0, magnitude)) return false;
    // Empty text has already been refused, so text[0] exists. The magnitude is at most INT_MAX, so
    // the negation cannot overflow; the lowest offset is -2147483647.
    out = text[0] == '-' ? -magnitude : magnitude;
    return true;
}

bool hasSuffix(const std::string& s, const std::string& suffix) {
    // Without this check the unsigned subtraction on the next line would wrap for a short name.
    // Only the tail is lowered, so callers must pass the suffix in lower case; "SHOT.PNG" then
    // matches ".png".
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
    // Read as unsigned, bytes from 0x80 up are not taken for negative values below 0x20, so UTF-8
    // text passes unchanged. A line end, 0x0a, becomes \x0a: the high four bits pick '0' and the
    // low four pick 'a'.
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
    // The default tone curve is named from kDefaultToneCurve, so this row follows a change of that
    // constant. The other defaults and ranges are plain text and have to be edited along with the
    // code that applies them.
    static const std::vector<ControlHelp> options = {
        {"--at N1,N2",
         "start with video 1 at frame N1, video 2 at frame N2 and the main timeline at the earlier "
         "of the two"},
        {"--snapshot FILE.png", "run N frames, write the window to FILE.png and quit"},
        {"--frames N", "frames to run before the snapshot (default 1)"},
        {"--no-pacing", "run frames back to back (for benchmarks)"},
        {"--sync frame|time",
         "the main timeline moves both videos by frames (the default) or in time, each video "
         "showing its frame at that time (\"t\" switches)"},
        {"--align", "print the offset at which VIDEO2 best matches VIDEO1 and quit (no window)"},
        // The views of the pictures.
        {"--view side|wipe|difference", "start with that view of the pictures (default side)"},
        {"--wipe F", "start the wipe's divider at fraction F of the picture's width (0 to 1)"},
        {"--zoom F", "start zoomed by F (1 to 64) about the centre of the pictures"},
        {"--tonemap CURVE",
         "HDR video (PQ, HLG) tone-mapped to standard range with hable, mobius, reinhard, clip, "
         "linear, or none (the signal as it is); default " +
             std::string(video::toneCurveName(video::kDefaultToneCurve)) +
             ", closest to an SDR grade (\"c\" cycles)"},
        {"--scopes waveform|vectorscope|histogram",
         "start with that scope of both videos shown under the pictures (\"g\" switches)"},
        {"--scopes-whole",
         "zoomed, the scopes describe the whole frame, not the part shown (\"G\" switches)"},
        {"--metrics",
         "no window: print the PSNR Y, PSNR and SSIM of every frame pair, then a summary"},
        {"--offset N", "with --metrics: measure video 1 frame k against video 2 frame k + N"},
        {"--map FILE",
         "with --align: write the frame map there (frame1,frame2 a line, -1: not in video 2); "
         "with --metrics: measure only the pairs of that map"},
        {"--csv FILE", "with --metrics: write the lines of the frame pairs to FILE"},
        {"--report FILE.html",
         "with --metrics: write a report to FILE.html (figures, plots of every pair, the lowest "
         "pairs' pictures), one page that any browser shows offline"},
        // Raw video files (.yuv, .rgb, .nv12, ...) say these in their names, or here.
        {"--size WxH", "raw files whose names give no size: the picture size, as in 1920x1080"},
        {"--pixel-format NAME",
         "raw files whose names give no layout: FFmpeg's pixel format name, as in yuv420p10le "
         "(default yuv420p)"},
        {"--rate R", "raw files whose names give no rate: frames per second (default 25)"},
        {"--help", "this text, with the keys and controls"},
        {"--version", "the program's version"},
    };
    return options;
}

std::string usageText() {
    // These usage lines are written by hand, while the option list below them comes from
    // optionHelp. A new option needs its row there, a branch in parseOptions and, if it is to show
    // in the summary, an edit here.
    std::string text =
        "usage: framepair [VIDEO1 VIDEO2...] [--at N1,N2] [--snapshot FILE.png [--frames N]]\n"
        "                 [--view side|wipe|difference] [--wipe F] [--zoom F] [--tonemap CURVE]\n"
        "                 [--scopes waveform|vectorscope|histogram] [--scopes-whole]\n"
        "       framepair --align VIDEO1 VIDEO2 [--map FILE]\n"
        "       framepair --metrics VIDEO1 VIDEO2... [--offset N ... | --map FILE] [--csv FILE]\n"
        "                 [--report FILE.html]\n"
        "       framepair RAW1.yuv RAW2.yuv [--size WxH] [--pixel-format NAME] [--rate R]\n"
        "       framepair --help | --version\n"
        "\n"
        "VIDEO1 is the reference; VIDEO2... are 1 to 9 renditions of it, which video 2 shows one\n"
        "at a time (Tab, Shift+Tab, 1 to 9) and --metrics measures all at once.\n"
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
    // On failure the options hold whatever was read before the problem, so a caller has to look at
    // error first.
    ParsedOptions parsed;
    Options& o = parsed.options;
    std::vector<std::string> videos;
    bool framesGiven = false;
    bool offsetGiven = false;
    // Records the message and returns a copy of the whole result, so that "return fail(...)" can
    // end the parse from any branch.
    auto fail = [&](const std::string& message) {
        parsed.error = message;
        return parsed;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option or a video. It accepts text that starts with a dash, which is what lets "--offset
        // -3" work.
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
        } else if (arg == "--align") {
            o.alignOnly = true;
        } else if (arg == "--no-pacing") {
            o.pacing = false;
        } else if (arg == "--metrics") {
            o.metrics = true;
        } else if (arg == "--scopes-whole") {
            o.scopesOfWholeFrame = true;
        } else if (arg == "--offset") {
            if (!value(text) || !parseOffset(text, o.offset))
                return fail("--offset needs a whole number of frames, as in --offset -3");
            // Kept in the order given, because the first offset belongs to the first rendition,
            // the second to the second. o.offset keeps just the last one.
            o.offsets.push_back(o.offset);
            offsetGiven = true;
        } else if (arg == "--map") {
            // An empty name is refused because the checks after the loop take an empty path to
            // mean that the option was not given.
            if (!value(o.mapPath) || o.mapPath.empty()) return fail("--map needs a file name");
        } else if (arg == "--csv") {
            if (!value(o.csvPath) || o.csvPath.empty()) return fail("--csv needs a file name");
        } else if (arg == "--report") {
            if (!value(o.reportPath) || o.reportPath.empty())
                return fail("--report needs a file name");
            if (!hasSuffix(o.reportPath, ".html") && !hasSuffix(o.reportPath, ".htm"))
                return fail("--report writes an .html file");
        } else if (arg == "--snapshot") {
            if (!value(o.snapshotPath) || o.snapshotPath.empty())
                return fail("--snapshot needs a file name");
            if (!hasSuffix(o.snapshotPath, ".png")) return fail("--snapshot writes a .png file");
        } else if (arg == "--frames") {
            if (!value(text) || !parseCount(text, 1, o.frames))
                return fail("--frames needs a whole number of at least 1");
            framesGiven = true;
        } else if (arg == "--at") {
            // A missing value and a missing comma both end as npos, so one test covers them.
            // "120,118" splits at index 3 into "120" and "118"; "1,2,3" fails because its second
            // part, "2,3", is not all digits.
            const auto comma = value(text) ? text.find(',') : std::string::npos;
            int first = 0, second = 0;
            if (comma == std::string::npos || !parseCount(text.substr(0, comma), 0, first) ||
                !parseCount(text.substr(comma + 1), 0, second))
                return fail("--at needs two frame numbers, as in --at 120,118");
            o.startFrames = std::make_pair(first, second);
        } else if (arg == "--sync") {
            if (!value(text) || (text != "frame" && text != "time"))
                return fail("--sync needs frame or time");
            o.timeLocked = text == "time";
        } else if (arg == "--tonemap") {
            // A missing value and an unknown name both give an empty optional, and so the same
            // message. --view and --scopes work the same way.
            const std::optional<video::ToneCurve> curve =
                value(text) ? video::toneCurveNamed(text) : std::nullopt;
            if (!curve)
                return fail("--tonemap needs hable, mobius, reinhard, clip, linear or none");
            o.toneCurve = *curve;
        } else if (arg == "--view") {
            const std::optional<ViewKind> view = value(text) ? viewNamed(text) : std::nullopt;
            if (!view) return fail("--view needs side, wipe or difference");
            o.views.view = *view;
        } else if (arg == "--wipe") {
            if (!value(text) || !parseNumber(text, 0, 1, o.views.wipe))
                return fail("--wipe needs a fraction from 0 to 1, as in --wipe 0.25");
        } else if (arg == "--scopes") {
            o.scopes = value(text) ? video::scopeNamed(text) : std::nullopt;
            if (!o.scopes) return fail("--scopes needs waveform, vectorscope or histogram");
        } else if (arg == "--zoom") {
            // The limits come from Zoom, but the message spells them out, so a change of the
            // limits needs a change of the text.
            if (!value(text) || !parseNumber(text, Zoom::minimum, Zoom::maximum, o.views.zoom))
                return fail("--zoom needs a factor from 1 to 64, as in --zoom 4");
        } else if (arg == "--size") {
            if (!value(text) || !video::parseRawSize(text, o.raw.width, o.raw.height))
                return fail("--size needs a width and height, as in --size 1920x1080");
        } else if (arg == "--pixel-format") {
            if (!value(text) || !video::knownRawPixelFormat(text))
                return fail(
                    "--pixel-format needs one of FFmpeg's pixel formats, as in "
                    "--pixel-format yuv420p10le");
            o.raw.pixelFormat = text;
        } else if (arg == "--rate") {
            if (!value(text) || !video::parseRawRate(text, o.raw.rate))
                return fail(
                    "--rate needs frames per second from 1 to 1000, as in --rate 50 or "
                    "--rate 30000/1001");
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option " + printable(arg));
        } else {
            // A lone "-" lands here as a path, and so does an empty argument, which is refused
            // after the loop.
            videos.push_back(arg);
        }
    }
    // None is allowed, and so are 2 to 10: the reference and up to nine renditions. A single video
    // has nothing to be compared with.
    if (videos.size() == 1 || videos.size() > 10)
        return fail("give a video and 1 to 9 renditions of it, or none");
    if (videos.size() >= 2) {
        for (const std::string& video : videos)
            if (video.empty()) return fail("a video path is empty");
        // For A B C, video1 is A, video2 is B and renditions is B, C: the first rendition is in
        // both places. From here on an empty video1 means that no videos were named.
        o.video1 = videos[0];
        o.video2 = videos[1];
        o.renditions.assign(videos.begin() + 1, videos.end());
    }
    // The flag is needed because an explicit "--frames 1" leaves the same value as the default.
    if (framesGiven && o.snapshotPath.empty()) return fail("--frames goes with --snapshot");
    if (o.alignOnly) {
        if (o.video1.empty() || o.renditions.size() > 1) return fail("--align needs two videos");
        if (!o.snapshotPath.empty() || o.startFrames)
            return fail("--align opens no window: it goes with two videos alone");
    }
    if (!o.mapPath.empty() && !o.alignOnly && !o.metrics)
        return fail("--map goes with --align (which writes it) or --metrics (which reads it)");
    // Tests the flag and not the number, since "--offset 0" is an offset given too.
    if (!o.mapPath.empty() && offsetGiven)
        return fail("--map and --offset do not go together: the map gives every pair");
    if (!o.mapPath.empty() && o.renditions.size() > 1)
        return fail("--map goes with one rendition: the map pairs two files");
    if ((offsetGiven || !o.csvPath.empty() || !o.reportPath.empty()) && !o.metrics)
        return fail(std::string(offsetGiven          ? "--offset"
                                : !o.csvPath.empty() ? "--csv"
                                                     : "--report") +
                    " goes with --metrics");
    // One offset serves every rendition; several must match the renditions in number. With three
    // renditions, one or three are accepted and two are refused.
    if (o.offsets.size() > 1 && o.offsets.size() != o.renditions.size())
        return fail("give one --offset for every rendition, or one per rendition");
    // A single offset lives on in o.offset alone, so a list that is not empty means one offset for
    // each rendition.
    if (o.offsets.size() <= 1) o.offsets.clear();
    if (o.metrics && o.video1.empty()) return fail("--metrics needs two videos");
    if (o.metrics && (!o.snapshotPath.empty() || o.startFrames))
        return fail("--metrics opens no window: --snapshot and --at do not go with it");
    return parsed;
}

}  // namespace framepair
