// Keyboard shortcuts and shutdown. Each key changes a widget the way a click
// would and makes it report its own change, so the change handler does the work
// and the panels always show what the keys did.
#include "app/ComparisonApp.h"
#include "app/Speeds.h"
#include "gui/Canvas.h"
#include "gui/Radio.h"
#include "gui/Slider.h"
#include "gui/Toggle.h"

namespace framepair {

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
        case 'm': toggleMetrics(); break;
        case 's':
        case 'w':
            if (!radio || !radio->getActive()) return;
            radio->activate(neighbourSpeed(radio->getActive()->getName(), key == 's' ? -1 : +1));
            radio->reportOwnChange();
            break;
        default: break;  // every other key is the panels' and the kit's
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
    readout.reset();      // its helper stops before the files go
    for (VideoLane* lane : lanes()) lane->release();
}

void ComparisonApp::dragEvent(kit::DragInfo) {}
void ComparisonApp::gotMessage(kit::Message) {}

}  // namespace framepair
