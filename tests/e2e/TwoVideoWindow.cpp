/*
 * Polls the running player until its screenshot, title or output matches, or the deadline passes.
 * The frame and title waits return the last reading, so a test compares it again and a timeout
 * shows the actual value.
 */
#include "TwoVideoWindow.h"

#include <chrono>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The cast is needed because fractional seconds don't convert implicitly to the clock's integer
// ticks.
Clock::time_point deadlineAfter(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

}  // namespace

void TwoVideoWindow::TearDown() {
    // A failed start can leave no player or no window to close.
    if (!player || !player->opened()) return;
    EXPECT_TRUE(player->key("Escape"));
    EXPECT_EQ(player->waitForExit(waitSeconds), 0);
}

std::pair<int, int> TwoVideoWindow::waitForFrames(int frame1, int frame2) {
    const auto deadline = deadlineAfter(waitSeconds);
    std::pair<int, int> shown;
    do {
        // Both barcodes come from one grab, so the pair belongs to one moment; an unreadable one
        // gives -1.
        const Screenshot shot = player->screenshot();
        shown = {shot.barcodeIn(video1Rect), shot.barcodeIn(video2Rect)};
    } while (shown != std::make_pair(frame1, frame2) && Clock::now() < deadline);
    return shown;
}

std::string TwoVideoWindow::waitForTitle(const std::string& expected) {
    return waitForTitleWhere([&](const std::string& title) { return title == expected; });
}

std::string TwoVideoWindow::waitForTitleWith(const std::string& part) {
    return waitForTitleWhere(
        [&](const std::string& title) { return title.find(part) != std::string::npos; });
}

std::string TwoVideoWindow::waitForTitleWhere(
    const std::function<bool(const std::string&)>& wanted) {
    const auto deadline = deadlineAfter(waitSeconds);
    std::string title;
    do {
        title = player->title();
        if (wanted(title)) break;
        pause();
    } while (Clock::now() < deadline);
    return title;
}

bool TwoVideoWindow::waitForOutput(const std::string& text) {
    const auto deadline = deadlineAfter(waitSeconds);
    while (player->output().find(text) == std::string::npos) {
        // Checked only after a failed search, so text arriving during the last pause still counts.
        if (Clock::now() > deadline) return false;
        pause();
    }
    return true;
}

}  // namespace e2e
