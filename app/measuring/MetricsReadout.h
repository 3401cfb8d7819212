#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "metrics/Psnr.h"
#include "metrics/Ssim.h"

namespace framepair {

/// The PSNR and SSIM of the two frames on screen, measured on a helper thread with
/// decoders of its own, so that the window never waits for them. The player asks for
/// the pair it shows each update; the helper measures the latest pair asked for and
/// passes over the ones asked for in between.
class MetricsReadout {
public:
    /// One measured pair (frame1 is -1 before the first).
    struct Reading {
        int frame1 = -1, frame2 = -1;
        metrics::PsnrResult psnr;
        metrics::SsimResult ssim;
    };

    MetricsReadout(std::string path1, std::string path2);
    ~MetricsReadout();
    MetricsReadout(const MetricsReadout&) = delete;
    MetricsReadout& operator=(const MetricsReadout&) = delete;

    /// Asks for the pair of video 1 frame `frame1` and video 2 frame `frame2`.
    void request(int frame1, int frame2);
    /// The last pair measured.
    Reading latest() const;
    /// A pair asked for is still being measured.
    bool pending() const;
    /// Why the helper cannot measure ("" while it can).
    std::string error() const;

private:
    void run(std::string path1, std::string path2);

    mutable std::mutex mutex_;
    std::condition_variable wanted_;
    int wanted1_ = -1, wanted2_ = -1;  ///< the pair asked for last
    int taken1_ = -1, taken2_ = -1;    ///< the pair the helper took last
    bool measuring_ = false;
    Reading latest_;
    std::string error_;
    bool stopping_ = false;
    std::thread helper_;
};

/// The readout drawn over the pictures for a reading.
std::string readoutText(const MetricsReadout::Reading& reading);

}  // namespace framepair
