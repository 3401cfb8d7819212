// Draws the two pictures the program ships: the play symbol of the play toggles
// (data/GUI/play.png) and the help picture of the about overlay (data/how2.PNG),
// the latter from the same table of keys and controls that --help prints.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "app/Controls.h"
#include "kit/PngFile.h"
#include "kit/TrueTypeFont.h"

namespace {

const std::string fontFolder = "/usr/share/fonts/truetype/dejavu/";

/// Blends the font's glyphs into a BGR picture with their baseline at y; returns the row
/// below the lowest pixel a glyph covers (y when nothing is drawn).
float drawText(cv::Mat& picture, const kit::TrueTypeFont& font, const std::string& text, float x,
               float y, cv::Vec3b colour) {
    float penX = x, inkBottom = y;
    for (std::uint32_t code : kit::TrueTypeFont::decode(text)) {
        const kit::TrueTypeFont::Glyph* g = font.glyph(code);
        if (!g) continue;
        const int left = static_cast<int>(std::lround(penX)) + g->left;
        const int top = static_cast<int>(std::lround(y)) - g->top;
        if (g->rows > 0) inkBottom = std::max(inkBottom, static_cast<float>(top + g->rows));
        for (int row = 0; row < g->rows; ++row) {
            for (int col = 0; col < g->width; ++col) {
                const int px = left + col, py = top + row;
                if (px < 0 || py < 0 || px >= picture.cols || py >= picture.rows) continue;
                const float a = g->coverage[static_cast<size_t>(row) * g->width + col] / 255.0f;
                cv::Vec3b& dst = picture.at<cv::Vec3b>(py, px);
                for (int c = 0; c < 3; ++c)
                    dst[c] =
                        static_cast<std::uint8_t>(std::lround(dst[c] * (1 - a) + colour[c] * a));
            }
        }
        penX += g->advance;
    }
    return inkBottom;
}

float textWidth(const kit::TrueTypeFont& font, const std::string& text) {
    float width = 0;
    for (std::uint32_t code : kit::TrueTypeFont::decode(text))
        if (const auto* g = font.glyph(code)) width += g->advance;
    return width;
}

/// Splits text into lines no wider than maxWidth.
std::vector<std::string> wrap(const kit::TrueTypeFont& font, const std::string& text,
                              float maxWidth) {
    std::vector<std::string> lines;
    std::string line, word;
    auto flushWord = [&] {
        if (word.empty()) return;
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && textWidth(font, candidate) > maxWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        word.clear();
    };
    for (char c : text) {
        if (c == ' ')
            flushWord();
        else
            word += c;
    }
    flushWord();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

/// A light triangle pointing right on a transparent background, with edges
/// smoothed by sampling each pixel 8 × 8 times.
cv::Mat playSymbol(int width, int height) {
    const cv::Point2f a(width * 0.30f, height * 0.14f), b(width * 0.30f, height * 0.86f),
        c(width * 0.78f, height * 0.5f);
    auto inside = [&](float x, float y) {
        auto side = [](cv::Point2f p, cv::Point2f q, float x, float y) {
            return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        const float s1 = side(a, b, x, y), s2 = side(b, c, x, y), s3 = side(c, a, x, y);
        return (s1 <= 0 && s2 <= 0 && s3 <= 0) || (s1 >= 0 && s2 >= 0 && s3 >= 0);
    };
    cv::Mat picture(height, width, CV_8UC4, cv::Scalar(255, 255, 255, 0));
    const int samples = 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    hits += inside(x + (sx + 0.5f) / samples, y + (sy + 0.5f) / samples);
            picture.at<cv::Vec4b>(y, x)[3] =
                static_cast<std::uint8_t>(std::lround(255.0 * hits / (samples * samples)));
        }
    }
    return picture;
}

/// The help picture: what the program is for (when `withPurpose`), then every key
/// and control in two columns, read down the left one first: each row's text wrapped
/// beside its name, its lines `pitch` pixels apart. 800 pixels wide, as the overlay shows
/// it, `height` tall; `bottom` is the row below the lowest pixel of text (past the
/// picture's height when the rows do not fit).
cv::Mat helpPicture(int height, float pitch, bool withPurpose, float& bottom) {
    kit::TrueTypeFont title, heading, names, body;
    if (!title.load(fontFolder + "DejaVuSans-Bold.ttf", 20, true, true, false, 0, 96) ||
        !heading.load(fontFolder + "DejaVuSans-Bold.ttf", 13, true, true, false, 0, 96) ||
        !names.load(fontFolder + "DejaVuSans-Bold.ttf", 11, true, true, false, 0, 96) ||
        !body.load(fontFolder + "DejaVuSans.ttf", 10, true, true, false, 0, 96))
        return {};
    const int width = 800, margin = 24, gutter = 20;
    const float columnWidth = (width - 2 * margin - gutter) / 2.0f;
    const cv::Vec3b white(245, 245, 245), grey(190, 190, 190), accent(90, 200, 255);
    cv::Mat picture(height, width, CV_8UC3, cv::Scalar(38, 34, 30));

    float y = margin + 24;
    drawText(picture, title, "framepair", margin, y, white);
    y += 26;
    if (withPurpose) {
        for (const std::string& line : wrap(body, framepair::purposeText(), width - 2 * margin)) {
            drawText(picture, body, line, margin, y, grey);
            y += 19;
        }
    }

    // Rows flow down the left column, then the right one; a heading stays with its first row.
    const float top = y, limit = height - 8;
    float x = margin;
    bottom = y;
    auto fitInColumn = [&](bool heading, float needed) {
        if (y + needed > limit && x == margin) {
            x = margin + columnWidth + gutter;
            y = heading ? top : top + 24;  // rows level with the left column's
        }
    };
    // A row's name and text are each wrapped to their part of the column; the lines of one
    // row stand closer than the rows.
    const float linePitch = std::min(pitch, 12.0f), nameLimit = 120;
    auto section = [&](const std::string& name, const std::vector<framepair::ControlHelp>& rows) {
        float nameWidth = 0;
        for (const auto& row : rows)
            for (const std::string& line : wrap(names, row.control, nameLimit))
                nameWidth = std::max(nameWidth, textWidth(names, line));
        const float actionX = 8 + nameWidth + 10, actionWidth = columnWidth - actionX;
        bool first = true;
        for (const auto& row : rows) {
            const std::vector<std::string> nameLines = wrap(names, row.control, nameLimit);
            const std::vector<std::string> lines = wrap(body, row.action, actionWidth);
            const float rowHeight =
                pitch +
                linePitch * static_cast<float>(std::max(nameLines.size(), lines.size()) - 1);
            fitInColumn(first, first ? 24 + rowHeight : rowHeight);
            if (first) {
                y += 18;
                drawText(picture, heading, name, x, y, accent);
                y += 6;
                first = false;
            }
            const float rowTop = y + pitch;
            for (std::size_t i = 0; i < nameLines.size(); ++i)
                bottom = std::max(bottom, drawText(picture, names, nameLines[i], x + 8,
                                                   rowTop + linePitch * i, white));
            for (std::size_t i = 0; i < lines.size(); ++i)
                bottom = std::max(bottom, drawText(picture, body, lines[i], x + actionX,
                                                   rowTop + linePitch * i, grey));
            y += rowHeight;
        }
        y += 2;
    };
    section("Keys", framepair::keyHelp());
    section("Controls", framepair::controlHelp());
    return picture;
}

/// The help picture with the rows as far apart as the picture's height allows (the
/// overlay's panel holds no taller picture); when the keys and controls need the
/// room, the line on what the program is for gives way first. Empty when even the
/// tightest rows leave text within `kInkMargin` rows of the bottom edge, or past it.
cv::Mat helpPicture(int height) {
    constexpr float widestPitch = 19, narrowestPitch = 14, tightestPitch = 12;
    constexpr int kInkMargin = 4;
    float bottom = 0;
    for (bool withPurpose : {true, false}) {
        const float lowest = withPurpose ? narrowestPitch : tightestPitch;
        for (float pitch = widestPitch; pitch >= lowest; pitch -= 0.5f) {
            cv::Mat picture = helpPicture(height, pitch, withPurpose, bottom);
            if (picture.empty() || bottom <= height - kInkMargin) return picture;
        }
    }
    return {};
}

}  // namespace

// make_pictures [FOLDER [HEIGHT]]: writes FOLDER/GUI/play.png and FOLDER/how2.PNG (FOLDER
// "data" when not given); HEIGHT draws a help picture of another height than the 480 rows
// the overlay shows, which checks that rows which do not fit are refused.
int main(int argc, char** argv) {
    const std::string dataFolder = argc > 1 ? argv[1] : "data";
    const int height = argc > 2 ? std::atoi(argv[2]) : 480;
    if (height < 100 || height > 4000) {
        std::cerr << "make-pictures: the height must be 100 to 4000 rows" << std::endl;
        return 2;
    }
    kit::TrueTypeFont probe;
    if (!probe.load(fontFolder + "DejaVuSans.ttf", 10, true, true, false, 0, 96)) {
        std::cerr << "make-pictures: cannot load the DejaVu fonts (install fonts-dejavu-core)"
                  << std::endl;
        return 1;
    }
    const cv::Mat play = playSymbol(22, 18);
    const cv::Mat help = helpPicture(height);
    if (help.empty()) {
        std::cerr << "make-pictures: the keys and controls do not fit in the help picture ("
                  << height << " rows): nothing written" << std::endl;
        return 1;
    }
    if (!kit::writePng(dataFolder + "/GUI/play.png", play) ||
        !kit::writePng(dataFolder + "/how2.PNG", help)) {
        std::cerr << "make-pictures: cannot write into " << dataFolder << std::endl;
        return 1;
    }
    std::cout << "wrote " << dataFolder << "/GUI/play.png and " << dataFolder << "/how2.PNG"
              << std::endl;
    return 0;
}
