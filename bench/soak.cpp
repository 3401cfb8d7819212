// Soak run of the whole comparison player on the headless loop: main play at
// 10x over a long clip, stepped back with "a" and looped back to the start
// with the time slider at each end, until at least N frames were decoded
// (default 50,000). Prints resident memory at the start and the end, and every
// frame shown that was not the one its slider names.
//   soak [FRAMES]
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "Clips.h"
#include "app/player/ComparisonApp.h"
#include "gui/Slider.h"
#include "kit/DataPath.h"
#include "kit/Loop.h"
#include "kit/RecordingRenderer.h"

namespace {

constexpr int clipFrames = 4000;
constexpr int video2Start = 250;  // video 2 runs 250 frames ahead of video 1
constexpr int stepsBackEachLap = 25;

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

class Soak {
public:
    Soak(const std::string& clip, const testsupport::TempDir& dir) {
        for (const char* folder : {"data", "data/video"}) mkdir(dir.file(folder).c_str(), 0755);
        if (symlink(FRAMEPAIR_DATA_DIR "/GUI", dir.file("data/GUI").c_str()) != 0 ||
            symlink(FRAMEPAIR_DATA_DIR "/how2.PNG", dir.file("data/how2.PNG").c_str()) != 0 ||
            chdir(dir.path().c_str()) != 0) {
            std::cerr << "soak: cannot lay out " << dir.path() << "\n";
            std::exit(1);
        }
        kit::setDataRoot("data/");
        framepair::VideoChoice choice{clip, clip, std::make_pair(0, video2Start)};
        auto app = std::make_unique<framepair::ComparisonApp>(choice);
        app_ = app.get();
        previousOutput_ = std::cout.rdbuf(programOutput_.rdbuf());
        loop_ = std::make_unique<kit::Loop>(std::move(app), 1300, 650);
        loop_->setup();
        frame();
    }
    ~Soak() {
        loop_.reset();
        std::cout.rdbuf(previousOutput_);
    }

    void key(int code) {
        loop_->keyPressed(code);
        loop_->keyReleased(code);
    }

    /// One update and draw; checks that each video shows the frame its slider names.
    void frame() {
        recorder_.reset();
        loop_->frame();
        ++updates_;
        check(1, app_->getVideo1());
        check(2, app_->getVideo2());
        programOutput_.str("");
    }

    /// Main play at the current speed until neither video moves any more.
    void playToTheEnd() {
        key(' ');
        for (;;) {
            const float before1 = app_->getVideo1().slider->getRangeValue();
            const float before2 = app_->getVideo2().slider->getRangeValue();
            frame();
            const float moved = app_->getVideo1().slider->getRangeValue() - before1 +
                                app_->getVideo2().slider->getRangeValue() - before2;
            if (moved <= 0) break;
            decoded_ += static_cast<long>(moved);
        }
        key('a');  // pauses
        frame();
    }

    /// Steps back frame by frame with "a", then moves the time slider back by
    /// video 1's position and video 2's slider to its lead, as drags would: both
    /// videos are where the first lap began.
    void loopBack() {
        for (int i = 0; i < stepsBackEachLap; ++i) {
            key('a');
            frame();
            decoded_ += 2;
        }
        gui::Slider* time = app_->getTimeSlider();
        time->setValue(time->getRangeValue() - app_->getVideo1().slider->getRangeValue());
        time->reportOwnChange();
        gui::Slider* video2 = app_->getVideo2().slider;
        video2->setValue(app_->getVideo1().slider->getRangeValue() + video2Start);
        video2->reportOwnChange();
        frame();
        decoded_ += 2;
    }

    long decoded() const { return decoded_; }
    long wrongFrames() const { return wrong_; }
    long updates() const { return updates_; }

private:
    void check(int video, const framepair::VideoLane& lane) {
        const int expected = static_cast<int>(lane.slider->getRangeValue() + 0.5f);
        int shown = -1;
        for (const kit::DrawCall& call : recorder_.calls)
            if (call.kind == kit::DrawCall::Kind::image && call.rect.x == lane.placed.x &&
                call.rect.y == lane.placed.y && call.image)
                shown = testsupport::readBarcode(call.image->pixels());
        if (shown == expected) return;
        if (++wrong_ <= 50)
            std::printf("update %ld: video %d shows frame %d, its slider says %d\n", updates_,
                        video, shown, expected);
    }

    kit::RecordingRenderer recorder_;
    kit::ScopedRenderer scoped_{recorder_};
    framepair::ComparisonApp* app_ = nullptr;
    std::unique_ptr<kit::Loop> loop_;
    std::ostringstream programOutput_;
    std::streambuf* previousOutput_ = nullptr;
    long decoded_ = 0, wrong_ = 0, updates_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const long target = argc > 1 ? std::atol(argv[1]) : 50000;
    testsupport::TempDir dir;
    const std::string clip = dir.file("long.mp4");
    std::printf("making a %d-frame clip...\n", clipFrames);
    std::fflush(stdout);
    if (!testsupport::makeBarcodeClip(
            clip, clipFrames, 160, 90, 30,
            "-c:v libx264 -preset ultrafast -crf 18 -pix_fmt yuv420p -g 60"))
        return 1;

    const auto started = std::chrono::steady_clock::now();
    Soak soak(clip, dir);
    for (int i = 0; i < 5; ++i) soak.key('w');  // 1.0x -> 2, 3, 5, 8, 10.0x
    const long startKb = residentKilobytes();
    std::printf("resident memory at the start: %ld kB\n", startKb);

    long afterFirstLapKb = -1;
    int laps = 0;
    while (soak.decoded() < target) {
        soak.playToTheEnd();
        soak.loopBack();
        if (++laps == 1) afterFirstLapKb = residentKilobytes();
    }
    const long endKb = residentKilobytes();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("laps: %d, updates: %ld, frames decoded: %ld in %.1f s (%.0f frames/s)\n", laps,
                soak.updates(), soak.decoded(), seconds, soak.decoded() / seconds);
    std::printf("resident memory after the first lap: %ld kB\n", afterFirstLapKb);
    std::printf(
        "resident memory at the end: %ld kB (%+ld kB since the start, %+ld kB since the first "
        "lap)\n",
        endKb, endKb - startKb, endKb - afterFirstLapKb);
    std::printf("frames shown that were not the one expected: %ld\n", soak.wrongFrames());
    return soak.wrongFrames() == 0 ? 0 : 1;
}
