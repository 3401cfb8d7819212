// Runs the comparison player in a real window, without frame pacing unless said, through
// one scenario and prints its figures as "figure NAME VALUE" lines (bench/run reads them).
//   player_bench play SPEED VIDEO1 VIDEO2 [VIEW [ZOOM]]
//                                              main play at SPEED ("1.0x", "10.0x") to near
//                                              the end, in that view (side, wipe, difference)
//                                              and zoom
//   player_bench metrics SPEED VIDEO1 VIDEO2   main play at SPEED as "play" does, with "m"
//                                              on: the readout and the quality strip measure
//                                              while it plays
//   player_bench seeks VIDEO                   exact seeks of video 1 to random frames and to
//                                              frames around each keyframe, one line a seek
//   player_bench stepback VIDEO1 VIDEO2 [VIEW [ZOOM]]
//                                              play 2 s of video at 1x, then 2 s of steps
//                                              back with "a", in that view and zoom
//   player_bench open VIDEO1 VIDEO2            time to the first frames shown, peak memory
//   player_bench decode VIDEO1 VIDEO2 STEP     the two video sources alone, read as main
//                                              play reads them
//   player_bench pause SPEED VIDEO1 VIDEO2     main play at SPEED for 20 updates, then a
//                                              pause, a step back and a step forward: the
//                                              time each takes to show
//   player_bench switch REF R1 R2 R3           video 2 switched between three renditions:
//                                              to new ones, back to ones shown before
//   player_bench openfloor VIDEO1 VIDEO2       open and decode one frame of each with the
//                                              decoder alone; when the video source knows
//                                              the frame count
//   player_bench paced SPEED VIDEO1 VIDEO2 S   main play at SPEED over S seconds of video,
//                                              the window pacing its updates: updates per
//                                              second, CPU time per 1000 pairs of frames
//                                              shown (all of it, and the frame loop's, the
//                                              software renderer's and the other threads'
//                                              shares), peak memory
//   player_bench decodecpu VIDEO1 VIDEO2 S     the two decoders alone (video::Decoder, the
//                                              player's threads) decoding the frames of S
//                                              seconds of each at once, on two threads:
//                                              CPU time per 1000 pairs, and with each frame
//                                              converted as the player converts it too,
//                                              and so paced at the video's own rate
//   player_bench scopes SPEED VIDEO1 VIDEO2 KIND
//                                              main play at SPEED as "play" does, with the
//                                              scopes KIND (waveform, vectorscope,
//                                              histogram; none: without) shown
//   player_bench scopestep VIDEO1 VIDEO2 KIND  60 steps forward with "d" from frame 150,
//                                              each timed until its frame (and its scopes)
//                                              are drawn
// FRAMEPAIR_BENCH_TONEMAP=CURVE: HDR clips are tone-mapped with CURVE, as --tonemap does.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "app/player/ComparisonApp.h"
#include "app/lanes/SliderFrames.h"
#include "gui/Canvas.h"
#include "gui/Radio.h"
#include "gui/Slider.h"
#include "kit/DataPath.h"
#include "kit/GlutWindow.h"
#include "kit/Loop.h"
#include "video/Decoder.h"
#include "video/FrameIndex.h"
#include "video/InputFile.h"
#include "video/VideoSource.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point programStart = Clock::now();

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void figure(const std::string& name, double value) {
    std::printf("figure %s %.3f\n", name.c_str(), value);
}

/// A line of /proc/self/status in megabytes (VmHWM: peak resident, VmRSS: resident now).
double statusMegabytes(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + std::string(key).size() + 1) / 1024.0;
    return -1;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

/// The player with hooks around its update and after its drawing: the scenario drives
/// the player from them, as the window's frames come.
class BenchApp : public framepair::ComparisonApp {
public:
    using ComparisonApp::ComparisonApp;
    std::function<void(BenchApp&)> beforeUpdate;
    std::function<void(BenchApp&)> afterDraw;
    int frame = 0;  ///< frames drawn so far
    double setupMilliseconds = 0;

    void setup() override {
        const auto start = Clock::now();
        ComparisonApp::setup();
        setupMilliseconds = millisecondsBetween(start, Clock::now());
    }

    double updateMilliseconds = 0;  ///< spent in the player's update, all frames
    double drawMilliseconds = 0;    ///< spent in the player's drawing, all frames

    void update() override {
        if (beforeUpdate) beforeUpdate(*this);
        const auto start = Clock::now();
        ComparisonApp::update();
        updateMilliseconds += millisecondsBetween(start, Clock::now());
    }
    void draw() override {
        const auto start = Clock::now();
        ComparisonApp::draw();
        drawMilliseconds += millisecondsBetween(start, Clock::now());
        ++frame;
        if (afterDraw) afterDraw(*this);
    }
    void setSpeedLabel(const std::string& label) {
        auto* radio = dynamic_cast<gui::Radio*>(panel("speed")->findWidget("RADIO"));
        radio->activate(label);
        radio->reportOwnChange();
    }
    static void quit() { kit::Loop::current()->requestQuit(); }
    // The scenarios press keys and move sliders from the update hook, not through the
    // window: the window must go on drawing while the player is paused.
    bool isAnimating() const override { return true; }
};

/// Minor page faults this process has had so far (memory touched for the first time).
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

/// CPU time this process has used (all its threads), in seconds.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// CPU seconds of this process's threads now running, split by what they do: the main
/// thread (the frame loop: update, drawing calls, buffer swap), the software renderer's
/// own threads ("llvmpipe-N") and all others (decoding, reading ahead).
struct ThreadCpu {
    double main = 0, renderer = 0;
};
ThreadCpu threadCpuSeconds() {
    ThreadCpu cpu;
    const long ticks = sysconf(_SC_CLK_TCK);
    const std::string self = std::to_string(getpid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ... utime stime: fields 14 and 15, counted after the ')'.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        const std::string comm = line.substr(line.find('(') + 1, close - line.find('(') - 1);
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::atof(field.c_str());
            if (i == 15) stime = std::atof(field.c_str());
        }
        const double seconds = (utime + stime) / static_cast<double>(ticks);
        if (task.path().filename() == self)
            cpu.main += seconds;
        else if (comm.rfind("llvmpipe", 0) == 0)
            cpu.renderer += seconds;
    }
    return cpu;
}

/// Opens the window and runs the app in it; false when there is no display.
bool runInWindow(std::unique_ptr<BenchApp> app, bool pacing = false) {
    kit::GlutWindow window;
    if (!window.setupOpenGL(1300, 650, kit::GlutWindow::Mode::windowed)) return false;
    window.setPacing(pacing);
    window.runApp(std::move(app));
    return true;
}

// The tone curve of HDR clips: FRAMEPAIR_BENCH_TONEMAP names it (the program's default
// otherwise), as --tonemap does.
video::ToneCurve benchToneCurve() {
    const char* name = std::getenv("FRAMEPAIR_BENCH_TONEMAP");
    const std::optional<video::ToneCurve> curve = name ? video::toneCurveNamed(name) : std::nullopt;
    return curve ? *curve : video::kDefaultToneCurve;
}

framepair::VideoChoice choiceOf(const std::string& path1, const std::string& path2,
                                framepair::ViewStart views = {},
                                std::optional<std::pair<int, int>> startFrames = std::nullopt,
                                std::optional<video::ScopeKind> scopes = std::nullopt) {
    framepair::VideoChoice choice{path1, path2, startFrames, views};
    choice.toneCurve = benchToneCurve();
    choice.scopes = scopes;
    return choice;
}

/// The view and zoom of the optional VIEW [ZOOM] arguments from `first` on.
framepair::ViewStart viewsOf(const std::vector<std::string>& args, std::size_t first) {
    framepair::ViewStart views;
    if (args.size() > first)
        views.view = framepair::viewNamed(args[first]).value_or(framepair::ViewKind::side);
    if (args.size() > first + 1) views.zoom = std::atof(args[first + 1].c_str());
    return views;
}

int play(const std::string& speed, const std::string& path1, const std::string& path2,
         framepair::ViewStart views = {}, bool metricsOn = false,
         std::optional<video::ScopeKind> scopes = std::nullopt) {
    auto app = std::make_unique<BenchApp>(choiceOf(path1, path2, views, std::nullopt, scopes));
    Clock::time_point start, end;
    float start1 = 0, start2 = 0, end1 = 0, end2 = 0;
    double updating = 0, drawing = 0, cpuAtStart = 0, cpu = 0;
    ThreadCpu rendererAtStart, renderer;
    long faultsAtStart = 0, faults = 0;
    int frames = 0;
    bool started = false;
    app->beforeUpdate = [&](BenchApp& a) {
        if (a.frame == 1) {
            a.setSpeedLabel(speed);
            if (metricsOn) a.keyPressed('m');
        }
        // Play starts at the speed set, on the update after the first frames are shown;
        // with "m" on, once the readout has measured the pair shown: the figure is what
        // "m" costs while playing, not the opening of its decoders.
        if (started || a.frame < 1 ||
            (metricsOn && (!a.getReadout() || a.getReadout()->latest().frame1 < 0)))
            return;
        started = true;
        a.keyPressed(' ');
        start = Clock::now();
        cpuAtStart = cpuSeconds();
        rendererAtStart = threadCpuSeconds();
        faultsAtStart = minorFaults();
        a.updateMilliseconds = a.drawMilliseconds = 0;
        frames = a.frame;
        start1 = a.getVideo1().slider->getRangeValue();
        start2 = a.getVideo2().slider->getRangeValue();
    };
    app->afterDraw = [&](BenchApp& a) {
        if (!started || a.frame <= frames) return;
        // Stop a little before the end, where a video would stand still.
        const float margin = 2.0f * static_cast<float>(a.getSpeedStep()) + 2.0f;
        const float shorter = std::min(a.getVideo1().frameCount, a.getVideo2().frameCount);
        if (a.getVideo1().slider->getRangeValue() + margin < shorter) return;
        end = Clock::now();
        cpu = cpuSeconds() - cpuAtStart;
        renderer = threadCpuSeconds();
        faults = minorFaults() - faultsAtStart;
        frames = a.frame - frames;
        updating = a.updateMilliseconds;
        drawing = a.drawMilliseconds;
        end1 = a.getVideo1().slider->getRangeValue();
        end2 = a.getVideo2().slider->getRangeValue();
        BenchApp::quit();
    };
    if (!runInWindow(std::move(app))) return 1;
    const double seconds = millisecondsBetween(start, end) / 1000.0;
    figure("frames_per_video", (end1 - start1 + end2 - start2) / 2);
    figure("frames_per_second_per_video", (end1 - start1 + end2 - start2) / 2 / seconds);
    // The processor time of the whole process while it played: per frame decoded (both
    // videos), and in cores kept busy.
    figure("cpu_ms_per_frame_decoded", cpu * 1000 / std::max(1.0f, end1 - start1 + end2 - start2));
    figure("cores_busy", cpu / seconds);
    figure("minor_faults_during_play", static_cast<double>(faults));
    figure("update_ms_per_frame", updating / std::max(1, frames));
    figure("draw_ms_per_frame", drawing / std::max(1, frames));
    // A software renderer draws on threads of its own after the drawing calls return: the
    // whole drawing is the calls and what those threads spent.
    const double rendering = (renderer.renderer - rendererAtStart.renderer) * 1000;
    figure("renderer_threads_ms_per_frame", rendering / std::max(1, frames));
    figure("drawing_with_renderer_ms_per_frame", (drawing + rendering) / std::max(1, frames));
    figure("other_ms_per_frame", (seconds * 1000 - updating - drawing) / std::max(1, frames));
    return 0;
}

/// Main play as a user sees it (the window paces its updates): from the first update
/// of play until `seconds` of video 1 have been shown.
int paced(const std::string& speed, const std::string& path1, const std::string& path2,
          double seconds) {
    double frameRate = 30;
    {
        video::Decoder decoder;
        if (decoder.open(path1) && decoder.frameRate() > 0) frameRate = decoder.frameRate();
    }
    const float frames = static_cast<float>(seconds * frameRate);
    auto app = std::make_unique<BenchApp>(choiceOf(path1, path2));
    Clock::time_point start;
    double cpuAtStart = 0, cpu = 0, wall = 0;
    ThreadCpu threadsAtStart, threads;
    float from = 0, to = 0;
    int updates = 0;
    app->beforeUpdate = [&](BenchApp& a) {
        if (a.frame != 1) return;
        a.setSpeedLabel(speed);
        a.keyPressed(' ');
        start = Clock::now();
        cpuAtStart = cpuSeconds();
        threadsAtStart = threadCpuSeconds();
        from = a.getVideo1().slider->getRangeValue();
        updates = a.frame;
    };
    app->afterDraw = [&](BenchApp& a) {
        // Until that much video has played, or video 1 has reached its last frame.
        const float at = a.getVideo1().slider->getRangeValue();
        const bool atEnd = framepair::frameAt(at) >= a.getVideo1().frameCount - 1;
        if (a.frame < 2 || (at - from < frames && !atEnd)) return;
        wall = millisecondsBetween(start, Clock::now()) / 1000;
        cpu = cpuSeconds() - cpuAtStart;
        threads = threadCpuSeconds();
        to = a.getVideo1().slider->getRangeValue();
        updates = a.frame - updates;
        BenchApp::quit();
    };
    if (!runInWindow(std::move(app), true)) return 1;
    const double pairs = to - from;
    figure("updates_per_second", updates / wall);
    figure("pairs_shown", pairs);
    figure("cpu_seconds_per_1000_pairs", pairs > 0 ? cpu / pairs * 1000 : 0);
    figure("peak_rss_mb", statusMegabytes("VmHWM:"));
    if (pairs > 0) {
        const double main = threads.main - threadsAtStart.main;
        const double renderer = threads.renderer - threadsAtStart.renderer;
        figure("main_thread_cpu_per_1000_pairs", main / pairs * 1000);
        figure("renderer_threads_cpu_per_1000_pairs", renderer / pairs * 1000);
        figure("other_threads_cpu_per_1000_pairs", (cpu - main - renderer) / pairs * 1000);
    }
    return 0;
}

/// The frames the seeks go to, in a random order: random ones, and around each keyframe
/// the keyframe itself, frames just after it and the frame just before it (the farthest
/// from its own keyframe).
std::vector<int> seekTargets(const video::FrameIndex& index) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, index.frameCount() - 1);
    std::vector<int> targets;
    for (int i = 0; i < 20; ++i) targets.push_back(pick(random));
    video::FrameIndex::Keyframe key{};
    for (int frame = 1; frame < index.frameCount(); ++frame) {
        const int64_t timestamp = index.timestampOf(frame);
        if (!index.keyframeAtOrBefore(timestamp, key) || key.timestamp != timestamp) continue;
        for (int target : {frame - 1, frame, frame + 1, frame + 2, frame + 5})
            if (target < index.frameCount()) targets.push_back(target);
    }
    std::shuffle(targets.begin(), targets.end(), random);
    return targets;
}

/// Exact seeks of video 1 in the window, each from where the one before left it; prints
/// one "seek FRAME SECONDS MS" line a seek (SECONDS: the frame's time from the start of
/// the video, for other players to seek to the same frame) and the median and 90th
/// percentile.
int seeks(const std::string& path) {
    video::InputFile input;
    video::FrameIndex index;
    if (!input.open(path) || !index.build(input)) return 1;
    const std::vector<int> targets = seekTargets(index);
    auto app = std::make_unique<BenchApp>(choiceOf(path, path));
    std::vector<double> times;
    Clock::time_point start;
    bool started = false;
    app->beforeUpdate = [&](BenchApp& a) {
        gui::Slider* slider = a.getVideo1().slider;
        if (!started) {
            started = true;
            slider->setValue(1);  // the first seek waits for the index: not measured
            slider->reportOwnChange();
            return;
        }
        if (times.size() >= targets.size()) return;
        start = Clock::now();
        slider->setValue(static_cast<float>(targets[times.size()]));
        slider->reportOwnChange();
    };
    app->afterDraw = [&](BenchApp& a) {
        if (a.frame < 2) return;
        times.push_back(millisecondsBetween(start, Clock::now()));
        if (times.size() == targets.size()) BenchApp::quit();
    };
    if (!runInWindow(std::move(app))) return 1;
    const double timeBase = av_q2d(input.stream()->time_base);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const double seconds =
            static_cast<double>(index.timestampOf(targets[i]) - index.timestampOf(0)) * timeBase;
        // Rounded down to the microsecond: a player seeking there keeps the frame itself.
        std::printf("seek %d %.6f %.3f\n", targets[i], std::floor(seconds * 1e6) / 1e6, times[i]);
    }
    figure("seek_median_ms", percentile(times, 0.5));
    figure("seek_p90_ms", percentile(times, 0.9));
    return 0;
}

int stepBack(const std::string& path1, const std::string& path2, framepair::ViewStart views = {}) {
    auto app = std::make_unique<BenchApp>(choiceOf(path1, path2, views, std::make_pair(150, 150)));
    double frameRate = 30;
    {
        video::Decoder decoder;
        if (decoder.open(path1) && decoder.frameRate() > 0) frameRate = decoder.frameRate();
    }
    const int twoSeconds = static_cast<int>(frameRate * 2 + 0.5);
    std::vector<double> times;
    Clock::time_point start;
    int played = 0;
    bool stepping = false;
    app->beforeUpdate = [&](BenchApp& a) {
        if (a.frame == 1) {
            a.keyPressed(' ');
        } else if (a.isMainPlaying() && ++played >= twoSeconds) {
            a.keyPressed('a');  // pauses
            stepping = true;
        } else if (stepping) {
            start = Clock::now();
            a.keyPressed('a');
        }
    };
    app->afterDraw = [&](BenchApp&) {
        if (!stepping || start == Clock::time_point() ||
            static_cast<int>(times.size()) >= twoSeconds)
            return;
        times.push_back(millisecondsBetween(start, Clock::now()));
        if (static_cast<int>(times.size()) == twoSeconds) BenchApp::quit();
    };
    if (!runInWindow(std::move(app))) return 1;
    figure("steps_back", static_cast<double>(times.size()));
    figure("step_back_median_ms", percentile(times, 0.5));
    figure("step_back_worst_ms", percentile(times, 1.0));
    figure("step_back_peak_rss_mb", statusMegabytes("VmHWM:"));

    // What the kept frames of one video cost once the source has played on for a while,
    // its pictures at the size the player shows them.
    video::VideoSource source;
    source.setPixelLayout(video::PixelLayout::bgrx);
    cv::Mat bgr;
    if (source.open(path1)) {
        source.setLargestPictureSize(
            570, static_cast<int>(std::ceil(570.0 * source.height() / source.width())));
        for (int i = 0; i < 3 * twoSeconds && source.read(bgr); ++i) {
        }
    }
    figure("recent_frames_mb_per_video", static_cast<double>(source.recentBytes()) / (1 << 20));
    return 0;
}

int open(const std::string& path1, const std::string& path2) {
    const auto windowStart = Clock::now();
    kit::GlutWindow window;
    if (!window.setupOpenGL(1300, 650, kit::GlutWindow::Mode::windowed)) return 1;
    window.setPacing(false);
    const auto windowOpen = Clock::now();
    auto app = std::make_unique<BenchApp>(choiceOf(path1, path2));
    double firstFrames = 0, setup = 0;
    app->afterDraw = [&](BenchApp& a) {
        if (a.frame == 1) {
            firstFrames = millisecondsBetween(windowOpen, Clock::now());
            setup = a.setupMilliseconds;
        }
        if (a.frame == 30) BenchApp::quit();
    };
    window.runApp(std::move(app));
    figure("window_open_ms", millisecondsBetween(windowStart, windowOpen));
    figure("process_start_to_window_ms", millisecondsBetween(programStart, windowOpen));
    figure("first_frames_ms", firstFrames);
    figure("setup_ms", setup);
    figure("peak_rss_mb", statusMegabytes("VmHWM:"));
    return 0;
}

/// The two video sources alone, read as main play reads them (STEP - 1 grabs and one
/// read per video and update, pictures converted as the player has them converted for
/// its 1300-pixel window), one after the other, without a window or drawing.
int decode(const std::string& path1, const std::string& path2, int step) {
    video::VideoSource sources[2];
    if (!sources[0].open(path1) || !sources[1].open(path2)) return 1;
    for (video::VideoSource& source : sources) {
        source.setPixelLayout(video::PixelLayout::bgrx);
        source.setLargestPictureSize(
            570, static_cast<int>(std::ceil(570.0 * sources[0].height() / sources[0].width())));
    }
    const int frames =
        std::min(sources[0].finalFrameCount(), sources[1].finalFrameCount()) - 2 * step;
    cv::Mat bgr;
    const auto start = Clock::now();
    int read = 0;
    for (; read + step <= frames; read += step)
        for (video::VideoSource& source : sources) {
            for (int i = 0; i < step - 1; ++i) source.grab();
            source.read(bgr);
        }
    figure("source_frames_per_second_per_video",
           read / (millisecondsBetween(start, Clock::now()) / 1000));
    return 0;
}

/// The processor time of the two decoders alone on the frames `paced` shows: S seconds
/// of each video from its start, the two decoded at once on two threads with the
/// player's decoding threads, as the player's reading threads decode them. With
/// `convert`, each frame is also converted as the player converts it for its window;
/// with `atOwnRate`, the frames come at the video's own rate, as 1x play needs them.
double decodersCpuPer1000Pairs(const std::string& path1, const std::string& path2, double seconds,
                               bool convert, bool atOwnRate = false) {
    video::Decoder decoders[2];
    if (!decoders[0].open(path1) || !decoders[1].open(path2)) return -1;
    const double rate = decoders[0].frameRate() > 0 ? decoders[0].frameRate() : 30;
    const int frames = static_cast<int>(seconds * rate);
    const double cpuAtStart = cpuSeconds();
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread([&, i] {
            video::Decoder& decoder = decoders[i];
            cv::Mat picture;
            const cv::Size size =
                decoder.decodeNext() ? decoder.pictureSizeOf(decoder.frame()) : cv::Size(570, 321);
            const cv::Size shown(570,
                                 static_cast<int>(std::ceil(570.0 * size.height / size.width)));
            const auto start = Clock::now();
            for (int f = 1; f < frames && decoder.decodeNext(); ++f) {
                if (convert)
                    decoder.toPicture(decoder.frame(), picture, video::PixelLayout::bgrx, shown);
                if (atOwnRate)
                    std::this_thread::sleep_until(
                        start + std::chrono::microseconds(static_cast<long long>(f * 1e6 / rate)));
            }
        });
    for (std::thread& thread : threads) thread.join();
    return (cpuSeconds() - cpuAtStart) / frames * 1000;
}

int decodersCpu(const std::string& path1, const std::string& path2, double seconds) {
    const double alone = decodersCpuPer1000Pairs(path1, path2, seconds, false);
    const double converting = decodersCpuPer1000Pairs(path1, path2, seconds, true);
    const double atOwnRate = decodersCpuPer1000Pairs(path1, path2, seconds, true, true);
    if (alone < 0 || converting < 0 || atOwnRate < 0) return 1;
    figure("decoders_cpu_seconds_per_1000_pairs", alone);
    figure("decoders_converting_cpu_seconds_per_1000_pairs", converting);
    figure("decoders_converting_paced_cpu_seconds_per_1000_pairs", atOwnRate);
    return 0;
}

/// A pause after main play at SPEED for 20 updates, then a step back and a step forward:
/// the time from each key to the end of the update that draws its result (a pause puts
/// the frames read ahead back into the sources).
int pauseAfterPlay(const std::string& speed, const std::string& path1, const std::string& path2) {
    auto app = std::make_unique<BenchApp>(choiceOf(path1, path2, {}, std::make_pair(150, 150)));
    const char keys[] = {' ', 'a', 'd'};
    const char* names[] = {"pause_ms", "step_back_after_ms", "step_forward_after_ms"};
    double times[3] = {};
    int played = 0, pressed = -1, pausedAt = -1;
    Clock::time_point start;
    app->beforeUpdate = [&](BenchApp& a) {
        if (a.frame == 1) {
            a.setSpeedLabel(speed);
            a.keyPressed(' ');
        } else if (a.frame < 1 || (a.isMainPlaying() && ++played < 20)) {
            return;
        } else if (pressed < 2) {
            if (pressed < 0) pausedAt = a.getVideo1().shownFrame();
            start = Clock::now();
            a.keyPressed(keys[++pressed]);
        }
    };
    app->afterDraw = [&](BenchApp&) {
        if (pressed < 0 || times[pressed] > 0) return;
        times[pressed] = millisecondsBetween(start, Clock::now());
        if (pressed == 2) BenchApp::quit();
    };
    if (!runInWindow(std::move(app))) return 1;
    figure("paused_at_frame", pausedAt);
    for (int i = 0; i < 3; ++i) figure(names[i], times[i]);
    return 0;
}

int openFloor(const std::string& path1, const std::string& path2) {
    cv::Mat bgr;
    const auto start = Clock::now();
    for (const std::string& path : {path1, path2}) {
        video::Decoder decoder;
        if (!decoder.open(path) || !decoder.decodeNext() || !decoder.toBgr(bgr)) return 1;
    }
    figure("open_floor_ms", millisecondsBetween(start, Clock::now()));

    const auto opening = Clock::now();
    video::VideoSource source;
    if (!source.open(path1)) return 1;
    figure("source_open_ms", millisecondsBetween(opening, Clock::now()));
    figure("provisional_count", source.frameCount());
    while (!source.frameCountKnown()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    figure("count_final_ms", millisecondsBetween(opening, Clock::now()));
    figure("final_count", source.frameCount());
    return 0;
}

/// Switching video 2 between renditions: to ones never shown (each opened then) and back
/// to ones shown before (kept open), with video 1 where it was and after it moved on.
/// Each switch is timed from the key to the end of the frame that shows it.
int switches(const std::string& reference, const std::vector<std::string>& renditions) {
    // The floor of a new one: opening a file and decoding its first frame.
    double floor = 0;
    {
        cv::Mat bgr;
        const auto start = Clock::now();
        video::Decoder decoder;
        if (!decoder.open(renditions.back()) || !decoder.decodeNext() || !decoder.toBgr(bgr))
            return 1;
        floor = millisecondsBetween(start, Clock::now());
    }
    framepair::VideoChoice choice = choiceOf(reference, renditions.front());
    choice.morePaths.assign(renditions.begin() + 1, renditions.end());
    auto app = std::make_unique<BenchApp>(choice);
    // The key of each switch, and whether it moves the main timeline on first.
    // The key, whether the main timeline moves 100 frames on first, and whether the window
    // then rests a second before the key (the renditions not shown read their frame there).
    struct Switch {
        int key;
        bool moveFirst, rest;
        std::vector<double>* times;
    };
    std::vector<double> toNew, back, backMoved, backRested;
    const std::vector<Switch> plan = {
        {'2', false, false, &toNew},    {'3', false, false, &toNew},
        {'1', false, false, &back},     {'2', false, false, &back},
        {'3', false, false, &back},     {'1', false, false, &back},
        {'3', false, false, &back},     {'2', false, false, &back},
        {'1', true, false, &backMoved}, {'2', true, false, &backMoved},
        {'3', true, false, &backMoved}, {'1', true, false, &backMoved},
        {'2', true, true, &backRested}, {'3', true, true, &backRested},
        {'1', true, true, &backRested}, {'2', true, true, &backRested},
    };
    std::size_t next = 0;
    Clock::time_point start, moved;
    app->beforeUpdate = [&](BenchApp& a) {
        // A few frames between switches, so each starts from a window at rest.
        if (a.frame < 5 || a.frame % 5 != 0 || start != Clock::time_point()) return;
        if (next == plan.size()) {
            BenchApp::quit();
            return;
        }
        if (plan[next].moveFirst && moved == Clock::time_point()) {
            // 100 frames on: the rendition switched to stands elsewhere.
            a.getTimeSlider()->setValue(a.getTimeSlider()->getRangeValue() + 100);
            a.getTimeSlider()->reportOwnChange();
            moved = Clock::now();
        }
        if (plan[next].rest && Clock::now() - moved < std::chrono::seconds(1)) return;
        moved = {};
        start = Clock::now();
        a.keyPressed(plan[next].key);
    };
    app->afterDraw = [&](BenchApp&) {
        if (start == Clock::time_point()) return;
        plan[next].times->push_back(millisecondsBetween(start, Clock::now()));
        start = {};
        ++next;
    };
    if (!runInWindow(std::move(app))) return 1;
    if (next != plan.size()) return 1;
    figure("open_floor_one_ms", floor);
    figure("switch_to_new_ms", percentile(toNew, 0.5));
    figure("switch_back_median_ms", percentile(back, 0.5));
    figure("switch_back_worst_ms", percentile(back, 1.0));
    figure("switch_back_after_moving_median_ms", percentile(backMoved, 0.5));
    figure("switch_back_after_moving_worst_ms", percentile(backMoved, 1.0));
    figure("switch_back_after_moving_and_rest_median_ms", percentile(backRested, 0.5));
    figure("switch_back_after_moving_and_rest_worst_ms", percentile(backRested, 1.0));
    figure("peak_rss_mb", statusMegabytes("VmHWM:"));
    return 0;
}

}  // namespace

/// Steps forward with "d", each timed from the key to the end of the frame that shows it:
/// with scopes shown, the frame drawn shows the scopes of its frames.
int stepForward(const std::string& path1, const std::string& path2,
                std::optional<video::ScopeKind> scopes) {
    auto app =
        std::make_unique<BenchApp>(choiceOf(path1, path2, {}, std::make_pair(150, 150), scopes));
    constexpr int kSteps = 60;
    std::vector<double> times;
    Clock::time_point start;
    double updating = 0, drawing = 0;
    Clock::time_point shown;
    app->beforeUpdate = [&](BenchApp& a) {
        if (a.frame < 2) return;  // the first frames and their scopes are shown
        // The first key comes once the opening's own work is done (the frame counts, made
        // in the background) and half a second after the first frames, as a person's
        // would: a step timed against the opening measures the opening.
        if (shown == Clock::time_point()) shown = Clock::now();
        if (!a.getVideo1().frameCountFinal || !a.getVideo2().frameCountFinal ||
            millisecondsBetween(shown, Clock::now()) < 500)
            return;
        if (start == Clock::time_point()) a.updateMilliseconds = a.drawMilliseconds = 0;
        start = Clock::now();
        a.keyPressed('d');
    };
    app->afterDraw = [&](BenchApp& a) {
        if (start == Clock::time_point()) return;
        times.push_back(millisecondsBetween(start, Clock::now()));
        if (static_cast<int>(times.size()) < kSteps) return;
        updating = a.updateMilliseconds;
        drawing = a.drawMilliseconds;
        BenchApp::quit();
    };
    if (!runInWindow(std::move(app))) return 1;
    figure("steps", static_cast<double>(times.size()));
    // The step key's work (the seeks) happens before the update: the rest of the step.
    figure("update_ms_per_step", updating / kSteps);
    figure("draw_ms_per_step", drawing / kSteps);
    figure("step_median_ms", percentile(times, 0.5));
    figure("step_p90_ms", percentile(times, 0.9));
    figure("step_worst_ms", percentile(times, 1.0));
    return 0;
}

/// "none" or a scope's name.
std::optional<video::ScopeKind> scopesOf(const std::string& name) {
    return name == "none" ? std::nullopt : video::scopeNamed(name);
}

int main(int argc, char** argv) {
    kit::setDataRoot(FRAMEPAIR_DATA_DIR "/");
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The player's own lines (display size, messages) would mix with the figures.
    std::ostringstream quiet;
    std::streambuf* output = std::cout.rdbuf(quiet.rdbuf());
    int status = 2;
    if (args.size() >= 4 && args.size() <= 6 && args[0] == "play")
        status = play(args[1], args[2], args[3], viewsOf(args, 4));
    else if (args.size() == 4 && args[0] == "metrics")
        status = play(args[1], args[2], args[3], {}, true);
    else if (args.size() == 2 && args[0] == "seeks")
        status = seeks(args[1]);
    else if (args.size() >= 3 && args.size() <= 5 && args[0] == "stepback")
        status = stepBack(args[1], args[2], viewsOf(args, 3));
    else if (args.size() == 3 && args[0] == "open")
        status = open(args[1], args[2]);
    else if (args.size() == 4 && args[0] == "decode")
        status = decode(args[1], args[2], std::atoi(args[3].c_str()));
    else if (args.size() == 5 && args[0] == "paced")
        status = paced(args[1], args[2], args[3], std::atof(args[4].c_str()));
    else if (args.size() == 4 && args[0] == "decodecpu")
        status = decodersCpu(args[1], args[2], std::atof(args[3].c_str()));
    else if (args.size() == 4 && args[0] == "pause")
        status = pauseAfterPlay(args[1], args[2], args[3]);
    else if (args.size() == 5 && args[0] == "scopes")
        status = play(args[1], args[2], args[3], {}, false, scopesOf(args[4]));
    else if (args.size() == 4 && args[0] == "scopestep")
        status = stepForward(args[1], args[2], scopesOf(args[3]));
    else if (args.size() == 3 && args[0] == "openfloor")
        status = openFloor(args[1], args[2]);
    else if (args.size() == 5 && args[0] == "switch")
        status = switches(args[1], {args[2], args[3], args[4]});
    std::cout.rdbuf(output);
    if (status == 2)
        std::fprintf(stderr, "usage: see the comment at the top of bench/player_bench.cpp\n");
    return status;
}
