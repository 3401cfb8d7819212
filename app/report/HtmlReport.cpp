// The quality report: one HTML page with inline SVG plots and embedded PNG pictures,
// written from the same records the CSV and the summary are written from.
#include "app/report/HtmlReport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace framepair {

namespace {

// Each three bytes become four characters of 6 bits each. A last group of one or two bytes is
// filled with zero bits and marked with "=": the single byte "M" gives "TQ==".
std::string base64(const std::string& bytes) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The division rounds up to whole groups: 4 bytes give (4 + 2) / 3 = 2 groups, so 8
    // characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const auto byte = [&](std::size_t k) {
            // Through `unsigned char`, so a byte of 0x80 or more does not spread its sign over the
            // other bits of the group.
            return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0u;
        };
        const unsigned int triple = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        out += alphabet[triple >> 18 & 63];
        out += alphabet[triple >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[triple >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[triple & 63] : '=';
    }
    return out;
}

std::string number(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

/// A step of 1, 2 or 5 times a power of ten that cuts `span` into about `parts`.
double tickStep(double span, int parts) {
    // `span` must be above zero, or the logarithm has no finite result; `plot` sees to that with
    // its lower bounds. A span of 12.7 in 5 parts gives 2.54, whose power is 1, so 1 and 2 are too
    // small and the step is 5.
    const double rough = span / parts;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0})
        if (factor * power >= rough) return factor * power;
    // Reached when the rough step is above 5 times its power: 6 becomes 10.
    return 10 * power;
}

// The plot's place in its SVG: the axes' box.
constexpr double plotLeft = 70, plotTop = 16, plotWidth = 860, plotHeight = 260;
// Under the box, which ends at 16 + 260 = 276, the remaining height holds the frame numbers at 292
// and the axis' name at 316.
constexpr double svgWidth = 960, svgHeight = 320;

/// One plot: every rendition's value of each pair against the reference's frame.
std::string plot(const QualityReport& report, const std::string& title, const std::string& unit,
                 const std::function<double(const MeasuredPair&)>& valueOf, int decimals) {
    // One pass finds the range of both axes. Frames are counted before the test for a finite
    // value, so pairs of equal pictures still widen the frame axis though they have no say in the
    // value axis.
    int firstFrame = 0, lastFrame = 1;
    double low = INFINITY, high = -INFINITY;
    bool any = false;
    for (const RenditionRecord* record : report.renditions)
        for (const MeasuredPair& pair : record->pairs) {
            firstFrame = any ? std::min(firstFrame, pair.frame1) : pair.frame1;
            lastFrame = any ? std::max(lastFrame, pair.frame1) : pair.frame1;
            any = true;
            const double value = valueOf(pair);
            if (!std::isfinite(value)) continue;
            low = std::min(low, value);
            high = std::max(high, value);
        }
    // With no finite value `low` is still above `high`; a made-up middle value gives the axis
    // something to stand on.
    if (!(low <= high)) low = high = unit == "dB" ? 50 : 1;  // only equal pictures
    // With a single frame, or no pair at all, `xOf` would otherwise divide by zero.
    if (lastFrame <= firstFrame) lastFrame = firstFrame + 1;
    // The least span (1 dB, or 0.001) keeps nearly equal values from being blown up to the full
    // height. The ends are then moved out to whole steps: values from 31.2 to 43.9 get a step of 5
    // and an axis from 30 to 45.
    double step = tickStep(std::max(high - low, unit == "dB" ? 1.0 : 0.001), 5);
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
    // Happens when all values are the same and lie exactly on a step; `yOf` divides by this
    // difference.
    if (high <= low) high = low + step;
    auto xOf = [&](double frame) {
        return plotLeft + (frame - firstFrame) / (lastFrame - firstFrame) * plotWidth;
    };
    // Equal pictures (an infinite PSNR) sit on the top edge.
    auto yOf = [&](double value) {
        const double clamped = std::isfinite(value) ? value : high;
        // SVG counts y downwards, so the distance is taken from `high`: on an axis from 30 to 45,
        // the value 40 lies a third of the way down, at 16 + 260 / 3, about 102.7.
        return plotTop + (high - clamped) / (high - low) * plotHeight;
    };

    std::ostringstream svg;
    svg << "<figure><figcaption>" << title << "</figcaption>\n"
        << "<svg class=\"plot\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" << svgWidth
        << "\" height=\"" << svgHeight << "\" viewBox=\"0 0 " << svgWidth << ' ' << svgHeight
        << "\">\n"
        << "<rect class=\"area\" x=\"" << plotLeft << "\" y=\"" << plotTop << "\" width=\""
        << plotWidth << "\" height=\"" << plotHeight << "\" fill=\"#ffffff\" stroke=\"#444\"/>\n";
    // The half step of slack keeps the top line when the repeated additions end a little above
    // `high`.
    for (double v = low; v <= high + step / 2; v += step) {
        const double y = yOf(v);
        svg << "<line x1=\"" << plotLeft - 4 << "\" y1=\"" << y << "\" x2=\""
            << plotLeft + plotWidth << "\" y2=\"" << y << "\" stroke=\"#ddd\"/>"
            << "<text x=\"" << plotLeft - 8 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">"
            << number(v, decimals) << "</text>\n";
    }
    // At least 1, since frames are whole numbers. The first label is the first multiple of the
    // step inside the range: from frame 130 with a step of 50 it is 150.
    const double frameStep = std::max(1.0, tickStep(lastFrame - firstFrame, 8));
    for (double f = std::ceil(firstFrame / frameStep) * frameStep; f <= lastFrame; f += frameStep)
        svg << "<text x=\"" << xOf(f) << "\" y=\"" << plotTop + plotHeight + 16
            << "\" text-anchor=\"middle\">" << number(f, 0) << "</text>\n";
    svg << "<text x=\"" << plotLeft + plotWidth / 2 << "\" y=\"" << svgHeight - 4
        << "\" text-anchor=\"middle\">frame of the reference</text>\n"
        << "<text x=\"14\" y=\"" << plotTop + plotHeight / 2 << "\" text-anchor=\"middle\" "
        << "transform=\"rotate(-90 14 " << plotTop + plotHeight / 2 << ")\">" << unit
        << "</text>\n";
    // Without smoothing, so every pixel of a line is the rendition's own colour.
    for (std::size_t r = 0; r < report.renditions.size(); ++r) {
        svg << "<polyline class=\"line\" fill=\"none\" shape-rendering=\"crispEdges\" "
               "stroke-width=\"2\" stroke=\""
            << renditionColours()[r % renditionColours().size()] << "\" points=\"";
        // The points are joined in the order of the record's pairs, and `yOf` has already replaced
        // infinite values, so no "inf" gets into the list.
        for (const MeasuredPair& pair : report.renditions[r]->pairs)
            svg << number(xOf(pair.frame1), 1) << ',' << number(yOf(valueOf(pair)), 1) << ' ';
        svg << "\"/>\n";
    }
    svg << "</svg>\n<ul class=\"legend\">";
    for (std::size_t r = 0; r < report.renditions.size(); ++r)
        svg << "<li><span class=\"swatch\" style=\"background:"
            << renditionColours()[r % renditionColours().size()] << "\"></span>"
            << htmlEscaped(report.renditions[r]->name) << "</li>";
    svg << "</ul></figure>\n";
    return svg.str();
}

// The caption goes into the page as it is, both as text and inside an attribute, so it must not
// carry a file name or other outside text without `htmlEscaped`. An empty `png` leaves a line of
// text in the picture's place.
std::string picture(const std::string& png, const std::string& caption) {
    if (png.empty())
        return "<figure class=\"pic\"><figcaption>" + caption +
               ": cannot be read</figcaption></figure>";
    return "<figure class=\"pic\"><img alt=\"" + caption + "\" src=\"data:image/png;base64," +
           base64(png) + "\"><figcaption>" + caption + "</figcaption></figure>";
}

// The class names here are the ones `plot`, `picture` and `htmlReport` write; rename them in both
// places.
const char* style =
    R"(body { font: 14px sans-serif; margin: 24px; color: #222; background: #fafafa; }
h1 { font-size: 20px; } h2 { font-size: 17px; margin-top: 28px; } h3 { font-size: 15px; }
table { border-collapse: collapse; } td, th { padding: 4px 10px; border-bottom: 1px solid #ccc; text-align: right; }
th:first-child, td:first-child { text-align: left; white-space: nowrap; }
.swatch { display: inline-block; width: 14px; height: 14px; margin: 0 6px -2px 0; }
.legend { list-style: none; padding: 0; display: flex; gap: 18px; flex-wrap: wrap; }
.plot text { font: 12px sans-serif; fill: #222; }
figure { margin: 0; } figcaption { font-weight: bold; margin: 6px 0; }
.pair { display: flex; gap: 10px; margin-bottom: 12px; }
.pic figcaption { font-weight: normal; font-size: 12px; }
.pic img { display: block; image-rendering: pixelated; }
.note { color: #8a4b00; }
)";

}  // namespace

// Table, plots and headings all pick a colour by the rendition's index modulo the size, which
// keeps one rendition in one colour throughout the page. There are nine, so the tenth rendition
// has the first colour again.
const std::vector<std::string>& renditionColours() {
    static const std::vector<std::string> colours = {
        "#e6194b", "#3cb44b", "#4363d8", "#f58231", "#911eb4",
        "#42d4f4", "#f032e6", "#9a6324", "#808000",
    };
    return colours;
}

// Goes through the text once, character by character, so the "&" of a replacement is not escaped a
// second time. The quotes are replaced too, which lets the result stand inside an attribute. Line
// ends and tabs become "?", while UTF-8 bytes pass unchanged.
std::string htmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c; break;
        }
    }
    return out;
}

// Reads the records through the pointers in `report.renditions`, so they must outlive the call.
// Every section goes through the renditions in the same order, since the index ties together
// colour, name and pictures.
std::string htmlReport(const QualityReport& report) {
    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
         << "<title>framepair: " << htmlEscaped(fileNameOf(report.referencePath))
         << "</title>\n<style>\n"
         << style << "</style></head><body>\n"
         << "<h1>Quality against <span class=\"reference\">"
         << htmlEscaped(fileNameOf(report.referencePath)) << "</span></h1>\n"
         << "<p>" << htmlEscaped(report.madeBy) << "</p>\n";

    html << "<table class=\"figures\"><tr><th>rendition</th><th>frames compared</th>"
            "<th>offset</th><th>mean PSNR Y (dB)</th><th>mean PSNR (dB)</th><th>mean SSIM</th>"
            "<th>lowest PSNR (dB)</th><th>at reference frame</th><th>rendition frame</th></tr>\n";
    for (std::size_t r = 0; r < report.renditions.size(); ++r) {
        const RenditionRecord& record = *report.renditions[r];
        const std::string colour = renditionColours()[r % renditionColours().size()];
        html << "<tr class=\"rendition\"><td class=\"name\"><span class=\"swatch\" "
                "style=\"background:"
             << colour << "\"></span>" << htmlEscaped(record.name) << "</td>";
        // Handled before `lowestPsnr` is dereferenced below, which needs at least one pair. The
        // note spans the six columns left after name, pairs and offset; a column added to the
        // table changes that number.
        if (record.pairs.empty()) {
            html << "<td class=\"pairs\">0</td><td class=\"offset\">" << record.offset
                 << "</td><td colspan=\"6\" class=\"note\">"
                 << htmlEscaped(record.error.empty() ? "no pair measured" : record.error)
                 << "</td></tr>\n";
            continue;
        }
        const MeasuredPair& lowest = *record.lowestPsnr();
        html << "<td class=\"pairs\">" << record.pairs.size() << "</td><td class=\"offset\">"
             << record.offset << "</td><td class=\"psnr_y\">" << decibels(record.meanPsnrY())
             << "</td><td class=\"psnr\">" << decibels(record.meanPsnr())
             << "</td><td class=\"ssim\">"
             << (record.hasSsim() ? similarity(record.meanSsim()) : "not measured")
             << "</td><td class=\"lowest_psnr\">" << decibels(lowest.psnr.psnr)
             << "</td><td class=\"lowest_frame1\">" << lowest.frame1
             << "</td><td class=\"lowest_frame2\">" << lowest.frame2 << "</td></tr>\n";
    }
    html << "</table>\n";
    for (const RenditionRecord* record : report.renditions)
        for (const std::string& note : record->notes)
            html << "<p class=\"note\">" << htmlEscaped(record->name) << ": " << htmlEscaped(note)
                 << "</p>\n";

    html << "<h2>PSNR of every pair</h2>\n"
         << plot(
                report, "PSNR (dB) by frame", "dB",
                [](const MeasuredPair& p) { return p.psnr.psnr; }, 0);
    // One rendition with SSIM is enough to get the plot instead of the note.
    bool ssimMeasured = false;
    for (const RenditionRecord* record : report.renditions)
        if (record->hasSsim()) ssimMeasured = true;
    html << "<h2>SSIM of every pair</h2>\n";
    if (ssimMeasured)
        html << plot(
            report, "SSIM by frame", "SSIM", [](const MeasuredPair& p) { return p.ssim.all; }, 3);
    else
        html << "<p class=\"note\">SSIM not measured: the window's strip measures the PSNR "
                "(framepair --metrics measures both).</p>\n";

    html << "<h2>The lowest PSNR of each rendition</h2>\n";
    for (std::size_t r = 0; r < report.renditions.size(); ++r) {
        html << "<h3><span class=\"swatch\" style=\"background:"
             << renditionColours()[r % renditionColours().size()] << "\"></span>"
             << htmlEscaped(report.renditions[r]->name) << "</h3>\n";
        // `pictures` runs parallel to `renditions` but may be shorter; a rendition without an
        // entry keeps its heading only.
        if (r >= report.pictures.size()) continue;
        for (const PairPictures& pair : report.pictures[r])
            html << "<div class=\"pair\" data-frame1=\"" << pair.frame1 << "\" data-frame2=\""
                 << pair.frame2 << "\">"
                 << picture(pair.reference, "reference frame " + std::to_string(pair.frame1))
                 << picture(pair.rendition, "rendition frame " + std::to_string(pair.frame2) +
                                                ", PSNR " + decibels(pair.psnr) + " dB")
                 << picture(pair.difference, "difference x4") << "</div>\n";
    }
    html << "</body></html>\n";
    return html.str();
}

// Asks beforehand whether a report could go to `path`, without creating or changing anything. On
// false, `error` holds the reason.
bool reportWritable(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    // With an error code the file system calls return false on failure instead of throwing.
    std::error_code ec;
    const fs::path file(path);
    if (fs::is_directory(file, ec)) {
        error = "it is a folder";
        return false;
    }
    // A bare file name has an empty parent path, which is no folder, so the working folder stands
    // in for it.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) {
        error = "no folder " + folder.string();
        return false;
    }
    // A new file needs the right to write to the folder and to enter it. Just one of the two
    // `access` calls runs, so `errno` below belongs to it.
    if (fs::exists(file, ec) ? access(path.c_str(), W_OK) != 0
                             : access(folder.c_str(), W_OK | X_OK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

// `error` must come in empty: any text in it after the writing counts as a failure.
bool writeReport(const std::string& path, const std::string& html, std::string& error) {
    // A new file of our own beside it (never one already there, nor where a link points),
    // renamed over it once whole.
    std::string partial = path + ".XXXXXX";
    // `mkstemp` writes the name it chose into `partial` itself, so the rename and the removal
    // below use the real name. Being in the same folder, the file can be renamed over `path` in
    // one step.
    const int fd = mkstemp(partial.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // Read and written as any file made here would be (the mask left as it was).
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, hence the two calls. `mkstemp` gives rights to the
    // owner alone; with a mask of 022 the file ends up with 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::size_t written = 0;
    while (written < html.size()) {
        // `write` may take only part of the bytes, so the loop goes on from what was taken. An
        // interrupted call is repeated; any other failure ends the loop with `written` short of
        // the size.
        const ssize_t n = ::write(fd, html.data() + written, html.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool whole = written == html.size();
    if (!whole) error = std::strerror(errno);
    // Closing can report a write that failed late. Its error is kept only when all bytes were
    // taken, so that it does not replace an earlier one.
    if (::close(fd) != 0 && whole) error = std::strerror(errno);
    // The order of the tests matters: the rename runs only after a whole write and a good close.
    // Until then `path` keeps its old content, and on failure the partial file is removed.
    if (!whole || !error.empty() || std::rename(partial.c_str(), path.c_str()) != 0) {
        if (error.empty()) error = std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace framepair
