// "e": the report of what the quality strip has measured, of the rendition shown and of
// every rendition it measured before, written to one HTML page in the working folder.
#include <future>
#include <iostream>

#include "app/player/ComparisonApp.h"
#include "app/report/HtmlReport.h"
#include "app/report/ReportPictures.h"

namespace framepair {

namespace {

const char* const reportFileName = "framepair-report.html";

}  // namespace

RenditionRecord ComparisonApp::stripRecord() const {
    RenditionRecord record;
    record.path = video2().filePath;
    record.name = fileNameOf(record.path);
    record.offset = video2().shownFrame() - video1.shownFrame();
    if (!strip) return record;
    const std::vector<QualityStrip::Pair> pairs = strip->pairs();
    const std::vector<QualityStrip::Value> values = strip->values();
    QualityStrip::Pair last{-1, -1};
    for (std::size_t p = 0; p < pairs.size() && p < values.size(); ++p) {
        // A pair shown at several positions (time-locked play) counts once.
        if (values[p].state != QualityStrip::Value::State::measured || pairs[p] == last) continue;
        last = pairs[p];
        record.add({pairs[p].first, pairs[p].second, values[p].measured, {}, false});
    }
    if (!record.pairs.empty()) {
        record.first = record.pairs.front().frame1;
        record.end = record.pairs.back().frame1 + 1;
    }
    return record;
}

void ComparisonApp::restartMeasuring() {
    readout.reset();
    strip.reset();
    if (!metricsShown) return;
    metricsShown = false;
    toggleMetrics();  // anew, for the files shown now
}

void ComparisonApp::writeStripReport() {
    if (strip) stripRecords[shownRendition] = stripRecord();
    QualityReport report;
    report.referencePath = choice.path1;
    report.madeBy = "framepair's strip (\"m\"): the PSNR of the pairs measured so far.";
    for (const auto& [index, record] : stripRecords)
        if (!record.pairs.empty()) report.renditions.push_back(&record);
    if (report.renditions.empty()) {
        std::cout << "report: the strip has measured nothing yet (\"m\" measures it)" << std::endl;
        return;
    }
    // The pictures of each rendition are read at the same time.
    std::vector<std::future<std::vector<PairPictures>>> reading;
    for (const RenditionRecord* record : report.renditions)
        reading.push_back(std::async(std::launch::async, [this, record] {
            return pairPictures(choice.path1, record->path, record->lowestPsnrPairs(3));
        }));
    for (auto& pictures : reading) report.pictures.push_back(pictures.get());
    std::string error;
    if (writeReport(reportFileName, htmlReport(report), error))
        std::cout << "Wrote the report to " << reportFileName << std::endl;
    else
        std::cout << "Report failed: cannot write " << reportFileName << ": " << error << std::endl;
}

}  // namespace framepair
