// The batch mode: every frame pair measured by a few worker threads while the two files
// are decoded, the lines written in frame order.
#include "app/batch/MetricsBatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

#include "app/batch/SharedReference.h"
#include "app/report/HtmlReport.h"
#include "app/report/QualityRecord.h"
#include "app/report/ReportPictures.h"
#include "metrics/FramePairs.h"
#include "metrics/Psnr.h"
#include "metrics/Ssim.h"

namespace framepair {
namespace {

/// One measured pair (`decoded` false: one of its frames did not decode).
struct PairScore {
    int frame1 = 0, frame2 = 0;
    bool decoded = false;
    metrics::PsnrResult psnr;
    metrics::SsimResult ssim;
};

/// A rendition read against a reference decoded once for all renditions: the reference's
/// frames first to end - 1 with the rendition's frames `offset` further on.
struct SharedPairs {
    SharedReference& reference;
    int reader;  ///< the rendition's number among the reference's readers
    video::VideoSource& rendition;
    int offset, first, end;
};

/// Reads pairs on demand and measures them on worker threads; the results come out in
/// the order the pairs were read.
class PairMeasurer {
public:
    /// The pairs of a rendition against a shared reference.
    PairMeasurer(metrics::FramePairs& pairs, SharedPairs& shared, int workers)
        : pairs_(pairs), list_(nullptr), shared_(&shared), sharedNext_(shared.first) {
        for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
    }
    /// `list`: the pairs to measure, in order (a frame map's); null: every pair from where
    /// the files stand.
    PairMeasurer(metrics::FramePairs& pairs, const std::vector<std::pair<int, int>>* list,
                 int workers)
        : pairs_(pairs), list_(list) {
        for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
    }
    ~PairMeasurer() {
        {
            std::lock_guard<std::mutex> lock(resultsMutex_);
            stopping_ = true;
        }
        resultAdded_.notify_all();
        resultTaken_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    /// The next pair's score in reading order; false once the videos have ended.
    bool next(PairScore& score) {
        std::unique_lock<std::mutex> lock(resultsMutex_);
        resultAdded_.wait(lock, [&] { return results_.count(taken_) || taken_ >= readCount_; });
        if (!results_.count(taken_)) return false;
        score = results_[taken_];
        results_.erase(taken_++);
        resultTaken_.notify_all();
        return true;
    }

private:
    // At most this many results wait to be written: the planes of a long file are not
    // all held in memory when writing falls behind.
    static constexpr int kResultsAhead = 16;

    void work() {
        video::Planes own1, planes2;
        std::shared_ptr<const video::Planes> shared1;  // a shared reference's frame
        for (;;) {
            PairScore score;
            int sequence = 0;
            {
                std::lock_guard<std::mutex> lock(readMutex_);
                {
                    std::unique_lock<std::mutex> results(resultsMutex_);
                    resultTaken_.wait(results,
                                      [&] { return stopping_ || next_ - taken_ < kResultsAhead; });
                    if (stopping_ || ended_) return;
                }
                const auto read = shared_ ? readShared(shared1, planes2, score.frame1, score.frame2)
                                          : readNext(own1, planes2, score.frame1, score.frame2);
                std::lock_guard<std::mutex> results(resultsMutex_);
                if (read == metrics::FramePairs::Read::end) {
                    ended_ = true;
                    readCount_ = next_;
                    resultAdded_.notify_all();
                    return;
                }
                sequence = next_++;
                score.decoded = read == metrics::FramePairs::Read::pair;
            }
            if (score.decoded) {
                const video::Planes& planes1 = shared_ ? *shared1 : own1;
                score.psnr = metrics::psnr(planes1, planes2);
                score.ssim = metrics::ssim(planes1, planes2);
            }
            std::lock_guard<std::mutex> lock(resultsMutex_);
            results_[sequence] = score;
            resultAdded_.notify_all();
        }
    }

    /// The next pair, under readMutex_.
    metrics::FramePairs::Read readNext(video::Planes& planes1, video::Planes& planes2, int& frame1,
                                       int& frame2) {
        if (!list_) return pairs_.read(planes1, planes2, frame1, frame2);
        if (listed_ >= list_->size()) return metrics::FramePairs::Read::end;
        std::tie(frame1, frame2) = (*list_)[listed_++];
        // A frame shown again is not read again: its planes stay in the shared ones, of
        // which each worker takes a copy.
        const auto read = pairs_.readPair(frame1, frame2, listPlanes1_, listPlanes2_);
        if (read == metrics::FramePairs::Read::pair) {
            planes1 = listPlanes1_;
            planes2 = listPlanes2_;
        }
        return read;
    }

    /// The next pair of a rendition against a shared reference, under readMutex_.
    metrics::FramePairs::Read readShared(std::shared_ptr<const video::Planes>& planes1,
                                         video::Planes& planes2, int& frame1, int& frame2) {
        using Read = metrics::FramePairs::Read;
        SharedPairs& shared = *shared_;
        frame1 = sharedNext_++;
        frame2 = frame1 + shared.offset;
        if (frame1 >= shared.end) {
            shared.reference.finished(shared.reader);
            return Read::end;
        }
        planes1 = shared.reference.frame(shared.reader, frame1);
        // The rendition reads on from where it stands (a seek only after a frame that
        // did not decode).
        video::VideoSource& rendition = shared.rendition;
        const bool grabbed =
            (rendition.nextFrameIndex() == frame2 || rendition.seek(frame2)) && rendition.grab();
        if (!planes1 || !grabbed) return Read::unreadable;
        // The rendition in the reference's format and size, so that the two can be compared.
        if (!rendition.retrievePlanes(planes2, planes1->format)) return Read::unreadable;
        return Read::pair;
    }

    metrics::FramePairs& pairs_;
    const std::vector<std::pair<int, int>>* list_;
    SharedPairs* shared_ = nullptr;
    int sharedNext_ = 0;
    std::size_t listed_ = 0;
    video::Planes listPlanes1_, listPlanes2_;
    std::mutex readMutex_;  // one reader of the files at a time
    std::mutex resultsMutex_;
    std::condition_variable resultAdded_, resultTaken_;
    std::map<int, PairScore> results_;  // by reading order
    int next_ = 0;                      // the reading order of the next pair read
    int taken_ = 0;                     // the reading order of the next result handed out
    int readCount_ =
        std::numeric_limits<int>::max();  // pairs read in all, once the videos have ended
    bool ended_ = false;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

std::string where(const MeasuredPair& s) {
    return "video 1 frame " + std::to_string(s.frame1) + " (video 2 frame " +
           std::to_string(s.frame2) + ")";
}

/// The mapped pairs of a frame map file (`frame1,frame2` a line, -1 for a frame video 2
/// does not have); false with the reason when a line is not such a pair.
bool readMapFile(const std::string& path, int count1, int count2,
                 std::vector<std::pair<int, int>>& pairs, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0, previous = -1;
    while (std::getline(file, line)) {
        ++number;
        int frame1 = 0, frame2 = 0;
        char comma = 0, rest = 0;
        std::istringstream fields(line);
        const std::string where = path + " line " + std::to_string(number) + ": ";
        if (!(fields >> frame1 >> comma >> frame2) || comma != ',' || (fields >> rest)) {
            error = where + "not two frame numbers as in 12,10";
            return false;
        }
        if (frame1 <= previous || frame1 >= count1 || frame2 < -1 || frame2 >= count2) {
            error = where + "not a frame of the videos, or out of order";
            return false;
        }
        previous = frame1;
        if (frame2 >= 0) pairs.emplace_back(frame1, frame2);
    }
    if (pairs.empty()) {
        error = path + " maps no frame of video 1 onto video 2";
        return false;
    }
    return true;
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

/// One rendition measured against the reference: opened and placed at its first pair,
/// then measured pair after pair into its record.
class RenditionMeasure {
public:
    RenditionMeasure(std::string reference, std::string rendition, std::string name, int offset)
        : reference_(std::move(reference)) {
        record.path = std::move(rendition);
        record.name = std::move(name);
        record.offset = offset;
    }

    /// Opens both files and finds the pairs they share (at the offset, or those of the frame
    /// map at `mapPath`). 0, or the exit status with the reason in record.error.
    int prepare(const std::string& mapPath = "") {
        if (!pairs_.open(reference_, record.path)) return fail(1, pairs_.error());
        notices = pairs_.notices();
        const int count1 = pairs_.frameCount1(), count2 = pairs_.frameCount2();
        if (!mapPath.empty()) {
            std::string error;
            if (!readMapFile(mapPath, count1, count2, mapped_, error))
                return fail(2, "--map " + error);
            mapPath_ = mapPath;
            record.first = mapped_.front().first;
            record.end = mapped_.back().first + 1;
            return 0;
        }
        return placePairs(count1, count2, pairs_.frameRate1(), pairs_.frameRate2(),
                          [&] { return pairs_.seek(record.first, record.first + record.offset); });
    }

    /// With a reference decoded once for all renditions: opens the rendition alone and
    /// places it at its first pair. 0, or the exit status with the reason in record.error.
    int prepareShared(SharedReference& reference, int reader) {
        rendition_.setKeepRecentFrames(false);
        if (!rendition_.open(record.path))
            return fail(1, "cannot read " + record.path + ": " + rendition_.openError());
        if (!rendition_.openNotice().empty())
            notices.push_back(record.path + ": " + rendition_.openNotice());
        const int status = placePairs(
            reference.frameCount(), rendition_.finalFrameCount(), reference.frameRate(),
            rendition_.frameRate(), [&] { return rendition_.seek(record.first + record.offset); });
        shared_ = std::make_unique<SharedPairs>(
            SharedPairs{reference, reader, rendition_, record.offset, record.first, record.end});
        return status;
    }

    /// The reference's frames the pairs take, for a shared reference: [first, end).
    std::pair<int, int> referenceRange() const { return {record.first, record.end}; }

private:
    /// The pairs at the offset of videos of these counts and rates, and `seek` to the first.
    template <typename Seek>
    int placePairs(int count1, int count2, double rate1, double rate2, Seek seek) {
        const int offset = record.offset;
        record.first = std::max(0, -offset);
        record.end =
            static_cast<int>(std::min<int64_t>(count1, static_cast<int64_t>(count2) - offset));
        if (record.end <= record.first)
            return fail(2, "no frame pairs at offset " + std::to_string(offset) + " (video 1 has " +
                               std::to_string(count1) + " frames, video 2 " +
                               std::to_string(count2) + ")");
        if (!seek())
            return fail(1, "cannot read video 1 frame " + std::to_string(record.first) +
                               " or video 2 frame " + std::to_string(record.first + offset));
        if (count2 != count1)
            record.notes.push_back("the rendition has " + std::to_string(count2) +
                                   " frames, the reference " + std::to_string(count1) +
                                   ": measured over the " +
                                   std::to_string(record.end - record.first) +
                                   " pairs they share at offset " + std::to_string(offset));
        if (rate1 > 0 && rate2 > 0 && std::fabs(rate1 - rate2) > 0.001 * rate1) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "%.3f frames/s against the reference's %.3f: pairs are matched by "
                          "frame number",
                          rate2, rate1);
            record.notes.push_back(text);
        }
        return 0;
    }

public:
    int pairCount() const {
        return mapPath_.empty() ? record.end - record.first : static_cast<int>(mapped_.size());
    }

    /// The summary's first line: how many pairs, and which.
    std::string pairsLine() const {
        const std::string count = "pairs: " + std::to_string(record.pairs.size());
        if (!mapPath_.empty())
            return count + " (the frames of video 1 that " + mapPath_ + " maps, " +
                   std::to_string(record.first) + " to " + std::to_string(record.end - 1) + ")";
        return count + " (video 1 frames " + std::to_string(record.first) + " to " +
               std::to_string(record.end - 1) + " with video 2 frames " +
               std::to_string(record.first + record.offset) + " to " +
               std::to_string(record.end - 1 + record.offset) + ")";
    }

    /// Measures every pair into the record; `onPair` sees each in frame order, `onFailure`
    /// each pair passed over. `done` counts the pairs measured.
    template <typename OnPair, typename OnFailure>
    void measure(int workers, std::atomic<int>& done, OnPair onPair, OnFailure onFailure) {
        std::unique_ptr<PairMeasurer> measurer =
            shared_ ? std::make_unique<PairMeasurer>(pairs_, *shared_, workers)
                    : std::make_unique<PairMeasurer>(pairs_, mapPath_.empty() ? nullptr : &mapped_,
                                                     workers);
        PairScore score;
        while (measurer->next(score)) {
            const MeasuredPair pair{score.frame1, score.frame2, score.psnr, score.ssim, true};
            if (score.decoded) {
                record.add(pair);
                onPair(pair);
            } else {
                ++record.undecoded;
                onFailure(pair);
            }
            ++done;
        }
    }

    RenditionRecord record;
    std::vector<std::string> notices;  ///< what opening the files had to say

private:
    int fail(int status, const std::string& reason) {
        record.error = reason;
        return status;
    }

    std::string reference_;
    metrics::FramePairs pairs_;
    std::string mapPath_;  ///< measuring a frame map's pairs: its file
    std::vector<std::pair<int, int>> mapped_;
    video::VideoSource rendition_;         ///< read alone, against a shared reference
    std::unique_ptr<SharedPairs> shared_;  ///< set when the reference is shared
};

/// A field of a CSV line: quoted when it holds a comma, a quote or a line end.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string csvLine(const MeasuredPair& pair) {
    return std::to_string(pair.frame1) + ',' + std::to_string(pair.frame2) + ',' +
           decibels(pair.psnr.psnrY) + ',' + decibels(pair.psnr.psnr) + ',' +
           similarity(pair.ssim.all);
}

void writeSummary(std::ostream& out, const RenditionMeasure& measure) {
    const RenditionRecord& record = measure.record;
    out << measure.pairsLine();
    if (record.undecoded) out << ", " << record.undecoded << " passed over (not decodable)";
    out << "\n";
    out << "mean: PSNR Y " << decibels(record.meanPsnrY()) << " dB, PSNR "
        << decibels(record.meanPsnr()) << " dB, SSIM " << similarity(record.meanSsim()) << "\n";
    out << "minimum: PSNR " << decibels(record.lowestPsnr()->psnr.psnr) << " dB at "
        << where(*record.lowestPsnr()) << ", SSIM " << similarity(record.lowestSsim()->ssim.all)
        << " at " << where(*record.lowestSsim()) << std::endl;
}

/// The cores this process may run on (the decoders count them the same way).
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

/// The measuring threads each rendition gets: the cores shared between them.
int workersEach(std::size_t renditions) {
    return std::max(
        1, (usableCores() + static_cast<int>(renditions) - 1) / static_cast<int>(renditions));
}

void showProgress(std::ostream& err, int done, int total) {
    if (total <= 0) return;
    err << "\rframe " << done << " of " << total << " (" << 100 * done / total << " %)"
        << std::flush;
}

/// The report of the records measured, with each one's lowest pairs' pictures.
bool writeHtmlReport(const std::string& path, const std::string& reference,
                     const std::vector<const RenditionRecord*>& records, std::ostream& err) {
    QualityReport report;
    report.referencePath = reference;
    report.madeBy = "framepair --metrics: every frame pair's PSNR and SSIM.";
    report.renditions = records;
    report.pictures.resize(records.size());
    std::vector<std::thread> readers;
    for (std::size_t r = 0; r < records.size(); ++r)
        readers.emplace_back([&, r] {
            report.pictures[r] =
                pairPictures(reference, records[r]->path, records[r]->lowestPsnrPairs(3));
        });
    for (std::thread& reader : readers) reader.join();
    std::string error;
    if (!writeReport(path, htmlReport(report), error)) {
        err << "framepair: cannot write " << path << ": " << error << std::endl;
        return false;
    }
    return true;
}

/// The one-rendition run: the lines as they are measured, then the summary.
int measureOne(const MetricsBatchRequest& request, RenditionMeasure& measure, std::ostream& out,
               std::ostream& err) {
    const int status = measure.prepare(request.mapPath);
    for (const std::string& notice : measure.notices) err << "framepair: " << notice << std::endl;
    if (status) {
        err << "framepair: " << measure.record.error << std::endl;
        return status;
    }
    const std::string& csvPath = request.csvPath;
    std::ofstream csvFile;
    if (!csvPath.empty()) {
        csvFile.open(csvPath, std::ios::trunc);
        if (!csvFile) {
            err << "framepair: cannot write " << csvPath << std::endl;
            return 1;
        }
    }
    std::ostream& lines = csvPath.empty() ? out : csvFile;
    lines << "frame1,frame2,psnr_y,psnr,ssim\n";
    const int total = measure.pairCount();
    auto lastProgress = std::chrono::steady_clock::now();
    std::atomic<int> done{0};
    measure.measure(
        usableCores(), done,
        [&](const MeasuredPair& pair) {
            lines << csvLine(pair) << '\n';
            const auto now = std::chrono::steady_clock::now();
            if (request.showProgress && now - lastProgress > std::chrono::milliseconds(250)) {
                lastProgress = now;
                showProgress(err, done + 1, total);
            }
        },
        [&](const MeasuredPair& pair) {
            err << "framepair: " << where(pair) << " does not decode: passed over" << std::endl;
        });
    if (request.showProgress) err << "\r\033[K" << std::flush;
    lines.flush();
    if (!lines) {
        err << "framepair: cannot write " << (csvPath.empty() ? "the output" : csvPath)
            << std::endl;
        return 1;
    }
    if (measure.record.pairs.empty()) {
        err << "framepair: no frame pair could be decoded" << std::endl;
        return 1;
    }
    writeSummary(out, measure);
    if (!request.reportPath.empty() &&
        !writeHtmlReport(request.reportPath, request.video1, {&measure.record}, err))
        return 1;
    return 0;
}

/// Several renditions, each measured on threads of its own at the same time; the lines and
/// summaries are written once all are done, rendition by rendition.
int measureSeveral(const MetricsBatchRequest& request,
                   std::vector<std::unique_ptr<RenditionMeasure>>& measures, std::ostream& out,
                   std::ostream& err) {
    // The reference is decoded once, for all of them.
    SharedReference reference;
    if (!reference.open(request.video1)) {
        err << "framepair: " << reference.error() << std::endl;
        return 1;
    }
    if (!reference.notice().empty())
        err << "framepair: " << request.video1 << ": " << reference.notice() << std::endl;
    std::ofstream csvFile;
    if (!request.csvPath.empty()) {
        csvFile.open(request.csvPath, std::ios::trunc);
        if (!csvFile) {
            err << "framepair: cannot write " << request.csvPath << std::endl;
            return 1;
        }
    }
    std::vector<int> statuses(measures.size(), 0);
    std::vector<std::vector<std::string>> failures(measures.size());
    // Every rendition opened and placed at once, then the reference's frames they take.
    std::vector<std::thread> threads;
    for (std::size_t r = 0; r < measures.size(); ++r)
        threads.emplace_back(
            [&, r] { statuses[r] = measures[r]->prepareShared(reference, static_cast<int>(r)); });
    for (std::thread& thread : threads) thread.join();
    threads.clear();
    std::vector<std::pair<int, int>> ranges;
    int total = 0;
    for (std::size_t r = 0; r < measures.size(); ++r) {
        ranges.push_back(statuses[r] == 0 ? measures[r]->referenceRange() : std::make_pair(0, 0));
        if (statuses[r] == 0) total += measures[r]->pairCount();
    }
    reference.start(ranges);

    std::atomic<int> done{0}, running{static_cast<int>(measures.size())};
    const int workers = workersEach(measures.size());
    for (std::size_t r = 0; r < measures.size(); ++r)
        threads.emplace_back([&, r] {
            if (statuses[r] == 0)
                measures[r]->measure(
                    workers, done, [](const MeasuredPair&) {},
                    [&](const MeasuredPair& pair) {
                        failures[r].push_back(where(pair) + " does not decode");
                    });
            --running;
        });
    while (request.showProgress && running > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        showProgress(err, done, total);
    }
    for (std::thread& thread : threads) thread.join();
    if (request.showProgress) err << "\r\033[K" << std::flush;

    std::ostream& lines = request.csvPath.empty() ? out : csvFile;
    lines << "rendition,frame1,frame2,psnr_y,psnr,ssim\n";
    for (const auto& measure : measures)
        for (const MeasuredPair& pair : measure->record.pairs)
            lines << csvField(measure->record.name) << ',' << csvLine(pair) << '\n';
    lines.flush();
    if (!lines) {
        err << "framepair: cannot write "
            << (request.csvPath.empty() ? "the output" : request.csvPath) << std::endl;
        return 1;
    }
    int status = 0;
    std::vector<const RenditionRecord*> measured;
    for (std::size_t r = 0; r < measures.size(); ++r) {
        RenditionRecord& record = measures[r]->record;
        for (const std::string& notice : measures[r]->notices)
            err << "framepair: " << record.name << ": " << notice << std::endl;
        for (const std::string& failure : failures[r])
            err << "framepair: " << record.name << ": " << failure << ": passed over" << std::endl;
        if (statuses[r] == 0 && record.pairs.empty()) {
            record.error = "no frame pair could be decoded";
            statuses[r] = 1;
        }
        if (statuses[r] != 0) {
            err << "framepair: rendition " << record.name << ": " << record.error << "; skipped"
                << std::endl;
            status = std::max(status, statuses[r] == 2 ? 2 : 1);
        }
        out << (r ? "\n" : "") << "rendition " << r + 1 << ": " << record.name << "\n";
        if (statuses[r] != 0) {
            out << "skipped: " << record.error << "\n";
            continue;
        }
        for (const std::string& note : record.notes) out << "note: " << note << "\n";
        writeSummary(out, *measures[r]);
        measured.push_back(&record);
    }
    if (!request.reportPath.empty()) {
        std::vector<const RenditionRecord*> all;
        for (const auto& measure : measures) all.push_back(&measure->record);
        if (!writeHtmlReport(request.reportPath, request.video1, all, err)) return 1;
    }
    return measured.empty() ? std::max(status, 1) : (status ? 1 : 0);
}

}  // namespace

int runMetricsBatch(const MetricsBatchRequest& request, std::ostream& out, std::ostream& err) {
    std::vector<std::string> paths{request.video2};
    paths.insert(paths.end(), request.moreRenditions.begin(), request.moreRenditions.end());
    const std::vector<std::string> names = renditionNames(paths);
    // Nothing is measured before every output is known to be writable.
    for (const auto& [option, path] : {std::make_pair("--csv", request.csvPath),
                                       std::make_pair("--report", request.reportPath)}) {
        if (path.empty()) continue;
        for (const std::string& video : paths)
            if (sameFile(path, request.video1) || sameFile(path, video)) {
                err << "framepair: " << option << ' ' << path
                    << " is one of the videos; it is not overwritten" << std::endl;
                return 2;
            }
    }
    std::string reportError;
    if (!request.reportPath.empty() && !reportWritable(request.reportPath, reportError)) {
        err << "framepair: cannot write " << request.reportPath << ": " << reportError << std::endl;
        return 1;
    }
    std::vector<std::unique_ptr<RenditionMeasure>> measures;
    for (std::size_t r = 0; r < paths.size(); ++r)
        measures.push_back(std::make_unique<RenditionMeasure>(
            request.video1, paths[r], names[r],
            r < request.offsets.size() ? request.offsets[r] : request.offset));
    if (measures.size() == 1) return measureOne(request, *measures.front(), out, err);
    return measureSeveral(request, measures, out, err);
}

}  // namespace framepair
