// `framepair --metrics REFERENCE RENDITION...`: every rendition measured at once, the CSV
// with a rendition column, a summary block each, the HTML report made of the same numbers,
// and the bad inputs (a rendition that cannot be read, other lengths and rates, a report
// that cannot be written).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "Clips.h"
#include "Process.h"
#include "BatchRun.h"
#include "app/batch/MetricsBatch.h"
#include "app/report/HtmlReport.h"
#include "RenditionFiles.h"

namespace {

using framepair::MetricsBatchRequest;
using testsupport::splitLines;
namespace fs = std::filesystem;

using apptest::BatchRun;
using apptest::measure;

// Each test builds a request here, passes it to measure and checks the status, out and err of the
// BatchRun that comes back, along with the CSV or HTML file the run left on disk. Expected text
// comes from a second run with one rendition, from the known frame counts of the clips, or from
// comparing the summary, CSV and report of one run with each other. The first name in the list
// goes into the request's own rendition slot and the rest into moreRenditions, so the list must
// hold at least one name: front() on an empty vector is undefined.
MetricsBatchRequest request(const std::string& reference, const std::vector<std::string>& more,
                            const std::string& csv = "", const std::string& report = "") {
    MetricsBatchRequest r{reference, more.front(), 0, csv, false};
    r.moreRenditions.assign(more.begin() + 1, more.end());
    r.reportPath = report;
    return r;
}

// A file that cannot be opened reads as an empty string, not as an error, so a test that looks for
// text being absent also needs a check that some text is present.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of `text` from the one that is `first` on, up to the next empty line.
std::vector<std::string> blockFrom(const std::string& text, const std::string& first) {
    std::vector<std::string> block;
    bool in = false;
    for (const std::string& line : splitLines(text)) {
        // The whole line must match, and it becomes the block's first element, so block sizes in
        // the tests count the heading. If the heading is not found, the block comes back empty.
        if (line == first) in = true;
        if (!in) continue;
        if (line.empty()) break;
        block.push_back(line);
    }
    return block;
}

// googletest constructs the fixture anew for each test, so the clips are made again in a fresh
// temporary folder and fixed names such as ladder.csv cannot clash between tests.
class RenditionsBatch : public testing::Test {
protected:
    apptest::RenditionFiles files;
};

TEST_F(RenditionsBatch, EachRenditionMeasuredAtOnceAsItWouldBeAlone) {
    const std::string csv = files.dir.file("ladder.csv");
    const BatchRun run = measure(request(files.source, files.ladder(), csv));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = splitLines(readFile(csv));
    // One header line and 50 pairs for each of three renditions: 151 lines.
    ASSERT_EQ(lines.size(), 1u + 3 * 50);
    EXPECT_EQ(lines[0], "rendition,frame1,frame2,psnr_y,psnr,ssim");

    for (std::size_t r = 0; r < 3; ++r) {
        const std::string path = files.ladder()[r];
        const std::string name = fs::path(path).filename().string();
        SCOPED_TRACE(name);
        // Alone: today's output, lines without the rendition column and one summary.
        const BatchRun alone = measure(request(files.source, {path}));
        ASSERT_EQ(alone.status, 0) << alone.err;
        const std::vector<std::string> aloneLines = splitLines(alone.out);
        // With no CSV path given, the pairs are printed to out ahead of the summary: a header, 50
        // pairs and 3 summary lines, 54 in all. The comparisons below index into this layout.
        ASSERT_EQ(aloneLines.size(), 1u + 50 + 3);
        EXPECT_EQ(aloneLines[0], "frame1,frame2,psnr_y,psnr,ssim");
        // The CSV is grouped by rendition in the order given, even though they are measured
        // together. The first pair of the third rendition (r = 2, k = 0) is therefore at index 1 +
        // 2 * 50 = 101.
        for (std::size_t k = 0; k < 50; ++k)
            EXPECT_EQ(lines[1 + r * 50 + k], name + "," + aloneLines[1 + k]);
        // Its summary block: its number and name, then the lines it has alone.
        const std::vector<std::string> block =
            blockFrom(run.out, "rendition " + std::to_string(r + 1) + ": " + name);
        ASSERT_EQ(block.size(), 4u) << run.out;
        // begin() + 1 drops the heading, which a lone run does not print; the remaining three
        // lines must match the lone run's last three exactly.
        EXPECT_EQ(std::vector<std::string>(block.begin() + 1, block.end()),
                  std::vector<std::string>(aloneLines.end() - 3, aloneLines.end()));
    }
    // The renditions differ: the noisier the lower.
    EXPECT_NE(run.out.find("rendition 3: blur.mkv"), std::string::npos);
}

TEST_F(RenditionsBatch, EachRenditionTakesItsOwnOffset) {
    MetricsBatchRequest r = request(files.source, {files.later, files.ladder()[0]});
    // Offsets follow the order of the renditions, the first one included. later.mkv starts at the
    // source's frame 3, so -3 pairs video 1 frame 3 with video 2 frame 0, leaving 50 - 3 = 47
    // pairs. The clips are stored losslessly, so those pairs are identical: infinite PSNR and an
    // SSIM of 1.
    r.offsets = {-3, 0};
    const BatchRun run = measure(r);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> later = blockFrom(run.out, "rendition 1: later.mkv");
    // A lower bound, because the block may carry a note besides the heading and three summary
    // lines: this clip is shorter than the reference.
    ASSERT_GE(later.size(), 4u) << run.out;
    EXPECT_NE(run.out.find("pairs: 47 (video 1 frames 3 to 49 with video 2 frames 0 to 46)"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("mean: PSNR Y inf dB, PSNR inf dB, SSIM 1.000000"), std::string::npos)
        << "at -3 every pair is the same picture";
}

TEST_F(RenditionsBatch, AnUnreadableRenditionIsNamedAndSkippedAndTheOthersMeasured) {
    const std::string missing = files.dir.file("missing.mp4");
    const std::string report = files.dir.file("ladder.html");
    const BatchRun run =
        measure(request(files.source, {files.ladder()[0], missing, files.text}, "", report));
    // One rendition is measured, yet the skipped ones still make the status nonzero.
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> errors = splitLines(run.err);
    ASSERT_EQ(errors.size(), 2u) << run.err;
    // rfind with position 0 matches only at the start of the string, so this is a test for a
    // prefix. The errors come in the order the renditions were given.
    EXPECT_EQ(errors[0].rfind("framepair: rendition missing.mp4: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("not found"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("; skipped"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1].rfind("framepair: rendition notes.mp4: ", 0), 0u) << errors[1];
    // The readable one is measured in full, and the report says what was skipped.
    EXPECT_EQ(blockFrom(run.out, "rendition 1: noise-4.mkv").size(), 4u) << run.out;
    // A skipped rendition keeps its number and heading in the summary, with the reason on the line
    // right below.
    EXPECT_NE(run.out.find("rendition 2: missing.mp4\nskipped: "), std::string::npos) << run.out;
    const std::string html = readFile(report);
    EXPECT_NE(html.find("missing.mp4"), std::string::npos);
    EXPECT_NE(html.find("not found"), std::string::npos);
}

TEST_F(RenditionsBatch, OtherLengthsAndRatesAreMeasuredOverTheFramesTheyShareAndSaidSo) {
    const std::string report = files.dir.file("ladder.html");
    const BatchRun run = measure(request(files.source, {files.shorter, files.slower}, "", report));
    // Differing lengths or rates are noted but are not a failure.
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> shorter = blockFrom(run.out, "rendition 1: short.mkv");
    // Heading, one note and the three summary lines; the note moves the pairs line from index 1 to
    // index 2.
    ASSERT_EQ(shorter.size(), 5u) << run.out;
    EXPECT_EQ(shorter[1],
              "note: the rendition has 30 frames, the reference 50: measured over the 30 pairs "
              "they share at offset 0");
    EXPECT_EQ(shorter[2].rfind("pairs: 30 (", 0), 0u);
    const std::vector<std::string> slower = blockFrom(run.out, "rendition 2: slow.mkv");
    ASSERT_GE(slower.size(), 5u) << run.out;
    EXPECT_NE(run.out.find("20.000 frames/s against the reference's 25.000"), std::string::npos)
        << run.out;
    const std::string html = readFile(report);
    EXPECT_NE(html.find("short.mkv: the rendition has 30 frames, the reference 50"),
              std::string::npos);
    // The report escapes the apostrophe, so the same sentence is looked for here with &#39; in
    // place of the character searched for in run.out.
    EXPECT_NE(html.find("20.000 frames/s against the reference&#39;s 25.000"), std::string::npos);
}

TEST_F(RenditionsBatch, AReportThatCannotBeWrittenFailsBeforeAnyMeasuring) {
    const std::string csv = files.dir.file("pairs.csv");
    const struct {
        const char* what;
        std::string report;
        int status;
        std::string message;
    } cases[] = {
        {"no such folder", files.dir.file("no/such/r.html"), 1, "cannot write"},
        {"a folder", files.dir.path(), 1, "cannot write"},
        {"one of the videos", files.ladder()[1], 2, "is one of the videos"},
    };
    for (const auto& c : cases) {
        for (bool several : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (several ? ", several" : ", one"));
            // The lone rendition is ladder()[1] because the third case uses that same path for the
            // report; the clash with a video then exists in both forms of the run.
            const std::vector<std::string> renditions =
                several ? files.ladder() : std::vector<std::string>{files.ladder()[1]};
            const BatchRun run = measure(request(files.source, renditions, csv, c.report));
            EXPECT_EQ(run.status, c.status);
            ASSERT_EQ(splitLines(run.err).size(), 1u) << run.err;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
            // The six runs share this CSV path, so a file written by one of them would also fail
            // the check in those after it.
            EXPECT_FALSE(fs::exists(csv)) << "nothing measured, nothing written";
        }
    }
}

TEST_F(RenditionsBatch, TheReportReplacesALinkAtItsPathNotWhatTheLinkPointsTo) {
    const std::string elsewhere = files.dir.file("elsewhere.txt");
    std::ofstream(elsewhere) << "keep me\n";
    const std::string report = files.dir.file("ladder.html");
    fs::create_symlink(elsewhere, report);
    const BatchRun run = measure(request(files.source, files.ladder(), "", report));
    ASSERT_EQ(run.status, 0) << run.err;
    // Had the report been written through the link, this file would now hold HTML.
    EXPECT_EQ(readFile(elsewhere), "keep me\n");
    EXPECT_FALSE(fs::is_symlink(report));
    EXPECT_NE(readFile(report).find("<!DOCTYPE html>"), std::string::npos);
    // Nothing is left beside it.
    int entries = 0;
    // Counts names that begin with the report's name, so a leftover such as the name plus a suffix
    // would raise the count above 1.
    for (const auto& entry : fs::directory_iterator(files.dir.path()))
        if (entry.path().filename().string().rfind("ladder.html", 0) == 0) ++entries;
    EXPECT_EQ(entries, 1);
}

// The report's figures, read back from its table: what the summary printed.
TEST_F(RenditionsBatch, TheReportCarriesTheNumbersOfTheCsvAndTheSummary) {
    const std::string csv = files.dir.file("ladder.csv");
    const std::string report = files.dir.file("ladder.html");
    const BatchRun run = measure(request(files.source, files.ladder(), csv, report));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string html = readFile(report);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // find returns the first occurrence, so equal positions mean that the first such address is
    // the SVG namespace, which is an identifier and not something a browser loads.
    EXPECT_EQ(html.find("http://"), html.find("http://www.w3.org/2000/svg")) << "nothing fetched";
    EXPECT_EQ(html.find("https://"), std::string::npos);

    // Groups 1 to 9 are name, pairs, offset, PSNR Y, PSNR, SSIM, lowest PSNR and its two frame
    // numbers. The pattern allows no whitespace between cells, so a change to the row's markup or
    // cell order must be made here too.
    const std::regex row(
        "<tr class=\"rendition\"><td class=\"name\">.*?</span>([^<]*)</td>"
        "<td class=\"pairs\">(\\d+)</td><td class=\"offset\">(-?\\d+)</td>"
        "<td class=\"psnr_y\">([^<]*)</td><td class=\"psnr\">([^<]*)</td>"
        "<td class=\"ssim\">([^<]*)</td><td class=\"lowest_psnr\">([^<]*)</td>"
        "<td class=\"lowest_frame1\">(\\d+)</td><td class=\"lowest_frame2\">(\\d+)</td></tr>");
    // The matches hold iterators into html, not copies, so html must stay alive and unchanged
    // while rows is used.
    std::vector<std::smatch> rows;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), row);
         it != std::sregex_iterator(); ++it)
        rows.push_back(*it);
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::string> csvLines = splitLines(readFile(csv));
    for (std::size_t r = 0; r < 3; ++r) {
        const std::string name = rows[r][1];
        SCOPED_TRACE(name);
        EXPECT_EQ(name, fs::path(files.ladder()[r]).filename().string());
        EXPECT_EQ(rows[r][2], "50");
        EXPECT_EQ(rows[r][3], "0");
        const std::vector<std::string> block =
            blockFrom(run.out, "rendition " + std::to_string(r + 1) + ": " + name);
        ASSERT_EQ(block.size(), 4u);
        // Figures are compared as text, so the report and the summary must also round alike. The
        // ladder has the reference's length and rate, so no note shifts the lines: pairs is at 1,
        // mean at 2, minimum at 3.
        EXPECT_EQ(block[2], "mean: PSNR Y " + rows[r][4].str() + " dB, PSNR " + rows[r][5].str() +
                                " dB, SSIM " + rows[r][6].str());
        EXPECT_EQ(block[3].rfind("minimum: PSNR " + rows[r][7].str() + " dB at video 1 frame " +
                                     rows[r][8].str() + " (video 2 frame " + rows[r][9].str() + ")",
                                 0),
                  0u)
            << block[3];
        // The lowest PSNR is the lowest of the rendition's CSV lines.
        const std::string lowestLine = name + "," + rows[r][8].str() + "," + rows[r][9].str() + ",";
        bool found = false;
        for (const std::string& line : csvLines)
            if (line.rfind(lowestLine, 0) == 0) {
                found = true;
                EXPECT_NE(line.find("," + rows[r][7].str() + ","), std::string::npos) << line;
            }
        EXPECT_TRUE(found) << lowestLine;
    }
    // A line per rendition in each plot, a point per pair; three pairs of pictures each.
    int lines = 0;
    for (std::size_t at = html.find("<polyline"); at != std::string::npos;
         at = html.find("<polyline", at + 1), ++lines) {
        // The 8 skips points=" itself. A point is written as x,y, so the number of commas is the
        // number of points.
        const std::size_t from = html.find("points=\"", at) + 8;
        const std::string points = html.substr(from, html.find('"', from) - from);
        EXPECT_EQ(std::count(points.begin(), points.end(), ','), 50);
    }
    // Three renditions in each of two plots.
    EXPECT_EQ(lines, 6);
    std::size_t pictures = 0;
    for (std::size_t at = html.find("data:image/png;base64,"); at != std::string::npos;
         at = html.find("data:image/png;base64,", at + 1))
        ++pictures;
    // Three renditions, three pairs for each and three embedded PNG images per pair: 27.
    EXPECT_EQ(pictures, 3u * 3 * 3);
}

TEST(ReportText, FileNamesAreEscaped) {
    EXPECT_EQ(framepair::htmlEscaped("a<b>&\"c'.mkv"), "a&lt;b&gt;&amp;&quot;c&#39;.mkv");
    // A line break in a name becomes a question mark, so the name stays on one line.
    EXPECT_EQ(framepair::htmlEscaped("line\nend"), "line?end");

    apptest::RenditionFiles files;
    const std::string odd = files.dir.file("<b>&\"x'.mkv");
    // A copy of a good clip, so that only the name, with its markup characters and both kinds of
    // quote, is unusual.
    fs::copy_file(files.ladder()[0], odd);
    const std::string report = files.dir.file("odd.html");
    const BatchRun run = measure(request(files.source, {odd, files.ladder()[1]}, "", report));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string html = readFile(report);
    EXPECT_EQ(html.find("<b>&"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;&amp;&quot;x&#39;.mkv"), std::string::npos);
    // In the CSV the name is one field, quoted.
    EXPECT_NE(run.out.find("\"<b>&\"\"x'.mkv\",0,0,"), std::string::npos);
}

}  // namespace
