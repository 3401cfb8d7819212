#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "PlayerWindow.h"

namespace e2e {

/// A test on a framepair window showing two 320 x 180 clips: the window is closed with
/// Escape after the test, and the waits below read what it shows until it is what the
/// test expects or ten seconds have passed.
class TwoVideoWindow : public ::testing::Test {
protected:
    static constexpr double waitSeconds = 10;
    // 320 x 180 clips are shown 570 x 320.625 at (20, 20) and (600, 20).
    const cv::Rect video1Rect{20, 20, 570, 320}, video2Rect{600, 20, 570, 320};

    Workspace workspace;
    std::unique_ptr<PlayerWindow> player;

    void TearDown() override;

    /// Waits until the window shows these frames; returns the frames of the last look.
    std::pair<int, int> waitForFrames(int frame1, int frame2);
    /// Waits until the title is `expected`; returns the last title read.
    std::string waitForTitle(const std::string& expected);
    /// Waits until the title holds `part`; returns the last title read.
    std::string waitForTitleWith(const std::string& part);
    /// Waits until the player has printed `text`.
    bool waitForOutput(const std::string& text);

private:
    std::string waitForTitleWhere(const std::function<bool(const std::string&)>& wanted);
};

}  // namespace e2e
