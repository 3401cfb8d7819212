// The PSNR and SSIM readout ("m"): measured on a helper thread, drawn over the
// pictures in a dark box at the top left of video 1 (the bottom left while the pixel
// readout is at the top).
#include "app/player/ComparisonApp.h"
#include "app/player/NoteBox.h"
#include "kit/Color.h"
#include "kit/Graphics.h"
#include "kit/TrueTypeFont.h"

namespace framepair {

void ComparisonApp::toggleMetrics() {
    metricsShown = !metricsShown;
    if (!metricsShown) {
        if (strip) strip->stop();  // its values stay
        return;
    }
    // Measured anew each time it shows.
    stripStale = true;
    if (!strip) strip = std::make_unique<QualityStrip>(choice.path1, video2().filePath);
    pauseStripWhileMainPlays();
    refreshStrip();
    if (readout) return;
    readoutFont = std::make_unique<kit::TrueTypeFont>();
    readoutFont->load("GUI/DejaVuSans-Bold.ttf", 8);
    readout = std::make_unique<MetricsReadout>(choice.path1, video2().filePath);
}

void ComparisonApp::drawMetrics() {
    // Asked here, where the frames shown are final for this update; asking again for
    // the same pair costs nothing. While anything plays the readout keeps the last pair
    // it measured (the text names its frames): measuring every pair would decode both
    // files a second time and slow play down by a fifth.
    if (!mainPlaying && !video1.playing && !video2().playing)
        readout->request(video1.shownFrame(), video2().shownFrame());
    const std::string error = readout->error();
    const std::string text = error.empty() ? readoutText(readout->latest()) : error;
    const float margin = 6;
    // At the top left of video 1's place; at its bottom left while the pixel readout
    // takes the top.
    const float top = video1.placed.y + margin + 16;
    const float bottom = video1.placed.y + video1.placed.height - margin - 6;
    const float x = video1.placed.x + margin, baseline = views.readout().empty() ? top : bottom;
    drawNoteBox(*readoutFont, text, x, baseline, kit::Color(255, 255, 255, 255));
}

}  // namespace framepair
