// Keyboard shortcuts and shutdown. Each key changes a widget the way a click
// would and makes it report its own change, so the change handler does the work
// and the panels always show what the keys did.
#include <iterator>

#include "app/ComparisonApp.h"
#include "gui/Canvas.h"
#include "gui/Radio.h"
#include "gui/Slider.h"
#include "gui/Toggle.h"

namespace framepair {

namespace {

const char* const speedOrder[] = {"0.25x", "0.5x", "1.0x", "2.0x", "3.0x", "5.0x", "8.0x", "10.0x"};
constexpr int speedCount = static_cast<int>(std::size(speedOrder));

/// The neighbour of a speed in the list, not wrapping at either end.
std::string neighbourSpeed(const std::string& name, int direction) {
    for (int i = 0; i < speedCount; ++i) {
        if (name != speedOrder[i]) continue;
        const int next = i + direction;
        return speedOrder[next < 0 ? 0 : (next >= speedCount ? speedCount - 1 : next)];
    }
    return name;
}

}  // namespace

std::string ComparisonApp::nextSpeedLabel(const std::string& name) { return neighbourSpeed(name, +1); }

std::string ComparisonApp::previousSpeedLabel(const std::string& name) {
    return neighbourSpeed(name, -1);
}

void ComparisonApp::keyPressed(int key) {
    if (!videosFound) return;
    auto* mainToggle = dynamic_cast<gui::Toggle*>(mainPanel->findWidget("PLAY_MAIN_BT"));
    auto* radio = dynamic_cast<gui::Radio*>(speedPanel->findWidget("RADIO"));

    switch (key) {
        case ' ':
            if (!mainToggle) return;
            mainToggle->setValue(!mainPlaying);
            mainToggle->reportOwnChange();
            break;
        case 'a':
        case 'd':
            if (!mainToggle) return;
            if (mainPlaying) {
                mainToggle->setValue(false);
                mainToggle->reportOwnChange();
                return;
            }
            timeSlider->setValue(timeSlider->getRangeValue() +
                                 (key == 'a' ? -1.0f : 1.0f) * timeSlider->getIncrement());
            timeSlider->reportOwnChange();
            break;
        case 'p':
            paddingShown = !paddingShown;
            mainPanel->setWidgetPaddingShown(paddingShown);
            break;
        case 's':
        case 'w':
            if (!radio || !radio->getActive()) return;
            radio->activate(key == 's' ? previousSpeedLabel(radio->getActive()->getName())
                                       : nextSpeedLabel(radio->getActive()->getName()));
            radio->reportOwnChange();
            break;
        default:
            break;  // every other key is the panels' and the kit's
    }
}

void ComparisonApp::exit() {
    mainPlaying = false;
    // Each panel deletes its widgets, the three sliders among them.
    mainPanel.reset();
    for (VideoLane* lane : lanes()) {
        lane->panel.reset();
        lane->slider = nullptr;
    }
    speedPanel.reset();
    buttonPanel.reset();
    aboutPanel.reset();
    timeSlider = nullptr;
    helpPicture.reset();  // after the overlay that showed it
    for (VideoLane* lane : lanes()) lane->release();
}

void ComparisonApp::dragEvent(kit::DragInfo) {}
void ComparisonApp::gotMessage(kit::Message) {}

}  // namespace framepair
