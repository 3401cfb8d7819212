// The HTML report in a real browser: headless Chromium renders it to a PNG, and the picture
// shows each rendition's line in the plots and the embedded pictures pixel for pixel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Process.h"
#include "RenditionFiles.h"
#include "app/batch/MetricsBatch.h"
#include "app/report/HtmlReport.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string unbase64(const std::string& text) {
    std::string out;
    int bits = 0, value = 0;
    for (char c : text) {
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(alphabet, c);
        if (c == '=' || !at || c == '\0') break;
        value = value << 6 | static_cast<int>(at - alphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(value >> bits & 0xff);
        }
    }
    return out;
}

cv::Vec3b colourOf(const std::string& hex) {  // "#rrggbb" as BGR
    const int rgb = std::stoi(hex.substr(1), nullptr, 16);
    return {static_cast<unsigned char>(rgb & 0xff), static_cast<unsigned char>(rgb >> 8 & 0xff),
            static_cast<unsigned char>(rgb >> 16)};
}

// The page as headless Chromium draws it, `width` CSS pixels wide, one pixel each.
cv::Mat renderInChromium(const std::string& page, const std::string& png, int width, int height) {
    testsupport::TempDir profile;
    std::vector<std::string> argv = {
        "chromium",
        "--headless",
        "--disable-gpu",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--hide-scrollbars",
        "--force-device-scale-factor=1",
        "--user-data-dir=" + profile.path(),
        "--screenshot=" + png,
        "--window-size=" + std::to_string(width) + "," + std::to_string(height),
        "file://" + page};
    // Chromium refuses to run as root inside its own sandbox.
    if (geteuid() == 0) argv.insert(argv.begin() + 1, "--no-sandbox");
    testsupport::LaunchOptions options;
    options.timeoutSeconds = 60;
    const testsupport::RunResult run = testsupport::runProgram(argv, options);
    EXPECT_EQ(run.status, 0) << run.err;
    return cv::imread(png, cv::IMREAD_COLOR);
}

TEST(ReportInABrowser, ShowsEveryRenditionsLineInThePlotsAndThePicturesPixelForPixel) {
    apptest::RenditionFiles files;
    const std::string report = files.dir.file("ladder.html");
    framepair::MetricsBatchRequest request{files.source, files.ladder()[0], 0, "", false};
    request.moreRenditions = {files.ladder()[1], files.ladder()[2]};
    request.reportPath = report;
    std::ostringstream out, err;
    ASSERT_EQ(framepair::runMetricsBatch(request, out, err), 0) << err.str();

    const cv::Mat shot = renderInChromium(report, files.dir.file("shot.png"), 1100, 3000);
    ASSERT_FALSE(shot.empty());

    // The plots' areas are the page's only large pure-white regions (the page is #fafafa);
    // the grid lines cut each into strips, each strip a component as wide as the plot.
    cv::Mat white;
    cv::inRange(shot, cv::Scalar(255, 255, 255), cv::Scalar(255, 255, 255), white);
    cv::Mat labels, stats, centroids;
    const int components = cv::connectedComponentsWithStats(white, labels, stats, centroids);
    std::vector<cv::Rect> strips;
    for (int c = 1; c < components; ++c)
        if (stats.at<int>(c, cv::CC_STAT_WIDTH) > 800)
            strips.emplace_back(
                stats.at<int>(c, cv::CC_STAT_LEFT), stats.at<int>(c, cv::CC_STAT_TOP),
                stats.at<int>(c, cv::CC_STAT_WIDTH), stats.at<int>(c, cv::CC_STAT_HEIGHT));
    ASSERT_GE(strips.size(), 2u) << "two plots";
    // Each rendition's colour, as its legend shows it, inside the plots: its line.
    for (std::size_t r = 0; r < 3; ++r) {
        const cv::Vec3b colour = colourOf(framepair::renditionColours()[r]);
        int inPlots = 0;
        for (const cv::Rect& strip : strips)
            for (int y = strip.y; y < strip.y + strip.height; ++y)
                for (int x = strip.x; x < strip.x + strip.width; ++x)
                    if (shot.at<cv::Vec3b>(y, x) == colour) ++inPlots;
        EXPECT_GT(inPlots, 100) << "rendition " << r + 1 << "'s line";
    }
    // Not any colour is there: one the report does not use is not.
    int unused = 0;
    for (const cv::Rect& strip : strips)
        for (int y = strip.y; y < strip.y + strip.height; ++y)
            for (int x = strip.x; x < strip.x + strip.width; ++x)
                if (shot.at<cv::Vec3b>(y, x) == colourOf(framepair::renditionColours()[5]))
                    ++unused;
    EXPECT_EQ(unused, 0);

    // The first pair's three pictures are on the page pixel for pixel.
    const std::string html = readFile(report);
    // (Read by hand: std::regex recurses once per character of a long match.)
    const std::string prefix = "data:image/png;base64,";
    int checked = 0;
    for (std::size_t at = html.find(prefix); at != std::string::npos && checked < 3;
         at = html.find(prefix, at + 1), ++checked) {
        const std::size_t from = at + prefix.size();
        const std::string bytes = unbase64(html.substr(from, html.find('"', from) - from));
        const cv::Mat picture =
            cv::imdecode(std::vector<unsigned char>(bytes.begin(), bytes.end()), cv::IMREAD_COLOR);
        ASSERT_EQ(picture.size(), cv::Size(160, 90));
        cv::Mat match;
        cv::matchTemplate(shot, picture, match, cv::TM_SQDIFF);
        double best = 0;
        cv::minMaxLoc(match, &best);
        EXPECT_LT(best / (160.0 * 90 * 3), 1.0) << "picture " << checked << " drawn as it is";
    }
    EXPECT_EQ(checked, 3);
}

}  // namespace
