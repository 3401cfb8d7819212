/*
 * Hands frame pairs from the window's thread to one helper thread through a single slot, guarded
 * by mutex_. request() overwrites the slot and wakes the helper; run() copies the slot, decodes
 * and measures with the mutex released, then publishes into latest_. Comparing the wanted pair
 * with the taken one tells both the helper and pending() whether work is left.
 */
#include "app/measuring/MetricsReadout.h"

#include <cmath>
#include <cstdio>

#include "app/measuring/LowPriority.h"
#include "metrics/Decibels.h"
#include "metrics/FramePairs.h"

namespace framepair {

MetricsReadout::MetricsReadout(std::string path1, std::string path2)
    : helper_(&MetricsReadout::run, this, std::move(path1), std::move(path2)) {}

MetricsReadout::~MetricsReadout() {
    {
        // Set under the mutex, so the helper cannot miss it between testing its condition and
        // falling asleep. The join then lasts until a pair under way is done.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wanted_.notify_all();
    helper_.join();
}

void MetricsReadout::request(int frame1, int frame2) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The same pair asked for at every update neither wakes the helper nor is measured again,
        // even if it could not be read.
        if (frame1 == wanted1_ && frame2 == wanted2_) return;
        wanted1_ = frame1;
        wanted2_ = frame2;
    }
    wanted_.notify_all();
}

MetricsReadout::Reading MetricsReadout::latest() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return latest_;
}

bool MetricsReadout::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_.empty() && (measuring_ || wanted1_ != taken1_ || wanted2_ != taken2_);
}

std::string MetricsReadout::error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

void MetricsReadout::run(std::string path1, std::string path2) {
    // Whatever else runs keeps its speed; the readout passes over the pairs it has no
    // time for.
    lowerThisThreadsPriority();  // before the files open and their threads start
    metrics::FramePairs pairs;
    if (!pairs.open(path1, path2)) {
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = pairs.error();
        measuring_ = false;
        return;
    }
    video::Planes planes1, planes2;
    for (;;) {
        int frame1 = 0, frame2 = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Cleared only after latest_ was stored, so once pending() turns false latest()
            // already has the result.
            measuring_ = false;
            wanted_.wait(lock, [&] {
                return stopping_ || (wanted1_ >= 0 && (wanted1_ != taken1_ || wanted2_ != taken2_));
            });
            if (stopping_) return;
            // Taking the newest pair skips the rest: if 11/11 and then 12/12 are asked for during
            // 10/10, 12/12 comes next.
            frame1 = taken1_ = wanted1_;
            frame2 = taken2_ = wanted2_;
            measuring_ = true;
        }
        Reading reading;
        int read1 = -1, read2 = -1;
        // A pair that cannot be read keeps the last reading.
        if (!pairs.seek(frame1, frame2) ||
            pairs.read(planes1, planes2, read1, read2) != metrics::FramePairs::Read::pair)
            continue;
        reading.frame1 = read1;
        reading.frame2 = read2;
        reading.psnr = metrics::psnr(planes1, planes2);
        reading.ssim = metrics::ssim(planes1, planes2);
        std::lock_guard<std::mutex> lock(mutex_);
        latest_ = reading;
    }
}

std::string readoutText(const MetricsReadout::Reading& reading) {
    if (reading.frame1 < 0) return "PSNR: measuring...";
    // Equal pictures give an infinite PSNR, which is shown without a unit.
    auto decibels = [](double value) {
        return metrics::decibelText(value, 2) + (std::isinf(value) ? "" : " dB");
    };
    char ssim[32];
    std::snprintf(ssim, sizeof ssim, "%.4f", reading.ssim.all);
    return "frames " + std::to_string(reading.frame1) + " / " + std::to_string(reading.frame2) +
           "   PSNR Y " + decibels(reading.psnr.psnrY) + "   PSNR " + decibels(reading.psnr.psnr) +
           "   SSIM " + ssim;
}

}  // namespace framepair
