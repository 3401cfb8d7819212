// The six panels of the player and the help overlay: which widgets exist, their
// names, sizes, ranges, fonts and colours, and the order they are made in.
#include <vector>

#include "app/ComparisonApp.h"
#include "gui/Canvas.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/LabelButton.h"
#include "gui/LabelToggle.h"
#include "gui/Radio.h"
#include "gui/Slider.h"
#include "kit/Color.h"
#include "kit/Runtime.h"

namespace framepair {

namespace {

const char* playPicture = "GUI/play.png";
const kit::Color widgetBack(255, 100);

// The caller hands the new slider to a panel, which then owns and deletes it. The increment of 1
// is also what keyPressed moves the time slider by, so one press of "a" or "d" is one frame.
gui::Slider* makePositionSlider(float width, float maximum, const std::string& name) {
    auto* slider = new gui::Slider(width, 16, 0, maximum, 0, name);
    slider->setIncrement(1.0f);
    return slider;
}

}  // namespace

// Needs displayHeight, the lanes' frame counts and maxFrameCount to be set already, as they fix
// the panels' places and the sliders' ranges.
void ComparisonApp::buildPanels() {
    for (VideoLane* lane : lanes()) {
        const float x = lane == &video1 ? 10 : 550;
        lane->panel = std::make_unique<gui::Canvas>(x, displayHeight + 75, 600, 100);
        lane->panel->setPlacement(gui::placeRight);
        lane->panel->setAlignment(gui::alignFree);
        lane->panel->appendImageToggle(lane->playToggleName(), playPicture, false, 22, 18, 0, 0,
                                       gui::fontSmall);
        // The lane keeps a plain pointer to a slider that its panel owns, so the pointer is valid
        // only as long as the panel; exit() clears it right after deleting the panel.
        lane->slider = lane->panel->addRight(
            makePositionSlider(500, static_cast<float>(lane->frameCount), lane->sliderName()));
    }

    mainPanel = std::make_unique<gui::Canvas>(10, displayHeight + 125, 1120, 100);
    mainPanel->appendSpacer();
    mainPanel->addBelow(new gui::Label("MAIN CONTROL", gui::fontMedium));
    // keyPressed finds this toggle by its name. If the two texts differ, the lookup gives null and
    // the space, "a" and "d" keys do nothing.
    mainPanel->appendImageToggle("PLAY_MAIN_BT", playPicture, false, 22, 18, 0, 0, gui::fontSmall);
    timeSlider = mainPanel->addRight(makePositionSlider(1090, static_cast<float>(maxFrameCount), "TIME: "));

    speedPanel = std::make_unique<gui::Canvas>(10, displayHeight + 200, 450, 30);
    // These labels serve as names too: "1.0x" below must be one of them, and keyPressed passes the
    // active one's name to neighbourSpeed.
    const std::vector<std::string> speeds = {"0.25x", "0.5x", "1.0x", "2.0x",
                                             "3.0x",  "5.0x", "8.0x", "10.0x"};
    speedPanel->appendRadio("RADIO", speeds, gui::orientationHorizontal, gui::fontSmall);
    if (auto* radio = dynamic_cast<gui::Radio*>(speedPanel->findWidget("RADIO")))
        radio->activate("1.0x");  // reports nothing: the speed stays at one frame per update

    buttonPanel = std::make_unique<gui::Canvas>(500, displayHeight + 200, 500, 30);
    buttonPanel->addRight(new gui::LabelToggle(145, false, "ABOUT", gui::fontMedium, 0));
    buttonPanel->addRight(new gui::LabelButton(145, false, "EXPORT FRAME", gui::fontMedium, 0));

    // Creates aboutPanel, which the loop at the end dereferences, so it has to come before that
    // loop.
    prepareHelpOverlay();

    mainPanel->fitToWidgets();

    // Listeners are added last, when all six panels exist, so onControlEvent is not called through
    // them while the set is half built.
    for (gui::Canvas* canvas : {mainPanel.get(), video1.panel.get(), video2.panel.get(),
                                speedPanel.get(), buttonPanel.get(), aboutPanel.get()})
        canvas->changeEvent.add(this, &ComparisonApp::onControlEvent);
}

void ComparisonApp::prepareHelpOverlay() {
    helpPicture = std::make_unique<kit::Image>();
    // A missing picture is reported by the kit; the overlay then stays empty.
    if (helpPicture->load("how2.PNG") && helpPicture->getWidth() > 0) {
        // Scales to a width of 800 and keeps the proportions: 1600 x 900 gives 900 * 800.0 / 1600
        // = 450. The width test above also keeps this from dividing by zero.
        const int height = static_cast<int>(helpPicture->getHeight() * 800.0 / helpPicture->getWidth());
        helpPicture->resize(800, height);
    }
    aboutPanel = std::make_unique<gui::Canvas>(10, 10, 1260, 500);
    // The widget is given a bare pointer to helpPicture, so the picture must outlive this panel.
    // Its size is read here, after the resize.
    aboutPanel->addBelow(
        new gui::Image(helpPicture->getWidth(), helpPicture->getHeight(), helpPicture.get(), ""));
    aboutPanel->setVisible(false);
}

void ComparisonApp::colorPanels() {
    const struct {
        gui::Canvas* canvas;
        kit::Color back;
    } panels[] = {
        {mainPanel.get(), kit::Color(50, 100)},   {video1.panel.get(), kit::Color(50, 100)},
        {video2.panel.get(), kit::Color(50, 100)}, {speedPanel.get(), kit::Color(90, 100)},
        {buttonPanel.get(), kit::Color(50, 100)}, {aboutPanel.get(), kit::Color(0, 100)},
    };
    // Dereferences every panel, so buildPanels must have run. Each panel gets its own background,
    // and the widgets in it share widgetBack.
    for (const auto& p : panels) {
        p.canvas->setBackColor(p.back);
        p.canvas->colorAllWidgets(gui::colorBack, widgetBack);
    }
}

// Recomputes the picture size from the current window and moves five panels to match; the help
// overlay stays where it was made. A window 1280 wide with an aspect ratio of 16:9 gives pictures
// of 560 x 315, so the rows start at 390, 440 and 515. aspectRatio must be set and not zero.
void ComparisonApp::layoutPanels() {
    windowWidth = kit::getWindowWidth();
    displayWidth = static_cast<float>(windowWidth / 2 - 80);
    displayHeight = displayWidth / aspectRatio;
    video1.panel->moveTo(10, static_cast<int>(displayHeight + 75));
    video2.panel->moveTo(600, static_cast<int>(displayHeight + 75));
    speedPanel->moveTo(10, static_cast<int>(displayHeight + 200));
    mainPanel->moveTo(10, static_cast<int>(displayHeight + 125));
    buttonPanel->moveTo(500, static_cast<int>(displayHeight + 200));
}

}  // namespace framepair
