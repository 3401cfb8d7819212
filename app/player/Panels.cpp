// The six panels of the player and the help overlay: which widgets exist, their
// names, sizes, ranges, fonts and colours, and the order they are made in.
#include <algorithm>
#include <vector>

#include "app/player/ComparisonApp.h"
#include "app/player/Layout.h"
#include "app/Speeds.h"
#include "gui/Canvas.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/LabelButton.h"
#include "gui/LabelToggle.h"
#include "gui/Radio.h"
#include "gui/Slider.h"
#include "gui/Spacer.h"
#include "kit/Color.h"
#include "kit/Runtime.h"

namespace framepair {

namespace {

const char* playPicture = "GUI/play.png";
const kit::Color widgetBack(255, 100);

gui::Slider* makePositionSlider(float width, float maximum, const std::string& name) {
    auto* slider = new gui::Slider(width, 16, 0, maximum, 0, name);
    slider->setIncrement(1.0f);
    return slider;
}

}  // namespace

void ComparisonApp::buildLanePanel(VideoLane& lane, Position at) {
    lane.panel = std::make_unique<gui::Canvas>(at.x, at.y, 600, 100);
    lane.panel->setPlacement(gui::placeRight);
    lane.panel->setAlignment(gui::alignFree);
    lane.panel->appendImageToggle(lane.playToggleName(), playPicture, false, 22, 18, 0, 0,
                                  gui::fontSmall);
    lane.slider = lane.panel->addRight(
        makePositionSlider(500, static_cast<float>(lane.frameCount), lane.sliderName()));
    lane.panel->setBackColor(kit::Color(50, 100));
    lane.panel->colorAllWidgets(gui::colorBack, widgetBack);
    // A click on the help overlay reaches none of the panels beneath it.
    if (aboutPanel) lane.panel->setCoveredBy(aboutPanel.get());
    lane.panel->changeEvent.add(this, &ComparisonApp::onControlEvent);
}

void ComparisonApp::buildPanels() {
    const Layout layout = placePictures();
    buildLanePanel(video1, layout.video1Panel);
    buildLanePanel(video2(), layout.video2Panel);

    mainPanel = std::make_unique<gui::Canvas>(layout.mainPanel.x, layout.mainPanel.y, 1120, 100);
    mainRule = mainPanel->appendSpacer();
    mainPanel->addBelow(new gui::Label("MAIN CONTROL", gui::fontMedium));
    mainPanel->appendImageToggle("PLAY_MAIN_BT", playPicture, false, 22, 18, 0, 0, gui::fontSmall);
    timeSlider =
        mainPanel->addRight(makePositionSlider(1090, static_cast<float>(maxFrameCount), "TIME: "));

    speedPanel = std::make_unique<gui::Canvas>(layout.speedPanel.x, layout.speedPanel.y, 450, 30);
    std::vector<std::string> labels;
    for (const Speed& speed : speeds()) labels.push_back(speed.label);
    speedRadio =
        speedPanel->appendRadio("RADIO", labels, gui::orientationHorizontal, gui::fontSmall);
    speedRadio->activate("1.0x");  // reports nothing: the speed stays at one frame per update

    buttonPanel =
        std::make_unique<gui::Canvas>(layout.buttonPanel.x, layout.buttonPanel.y, 500, 30);
    buttonPanel->addRight(new gui::LabelToggle(145, false, "ABOUT", gui::fontMedium, 0));
    buttonPanel->addRight(new gui::LabelButton(145, false, "EXPORT FRAME", gui::fontMedium, 0));
    buttonPanel->fitToWidgets();

    prepareHelpOverlay();
    // A click on the help overlay reaches none of the panels beneath it. The
    // button panel stays in reach: its ABOUT toggle closes the overlay.
    for (gui::Canvas* beneath :
         {video1.panel.get(), video2().panel.get(), mainPanel.get(), speedPanel.get()})
        beneath->setCoveredBy(aboutPanel.get());

    measurePanelContent();
    layoutPanels();

    for (gui::Canvas* canvas :
         {mainPanel.get(), speedPanel.get(), buttonPanel.get(), aboutPanel.get()})
        canvas->changeEvent.add(this, &ComparisonApp::onControlEvent);
}

void ComparisonApp::prepareHelpOverlay() {
    helpPicture = std::make_unique<kit::Image>();
    // A missing picture is reported by the kit; the overlay then stays empty.
    if (helpPicture->load("how2.PNG") && helpPicture->getWidth() > 0) {
        const int height =
            static_cast<int>(helpPicture->getHeight() * 800.0 / helpPicture->getWidth());
        helpPicture->resize(800, height);
    }
    aboutPanel = std::make_unique<gui::Canvas>(10, 10, 1260, 500);
    helpImage = aboutPanel->addBelow(
        new gui::Image(helpPicture->getWidth(), helpPicture->getHeight(), helpPicture.get(), ""));
    aboutPanel->setVisible(false);
}

void ComparisonApp::colorPanels() {
    const struct {
        gui::Canvas* canvas;
        kit::Color back;
    } panels[] = {
        {mainPanel.get(), kit::Color(50, 100)},
        {speedPanel.get(), kit::Color(90, 100)},
        {buttonPanel.get(), kit::Color(50, 100)},
        {aboutPanel.get(), kit::Color(0, 100)},
    };
    for (const auto& p : panels) {
        p.canvas->setBackColor(p.back);
        p.canvas->colorAllWidgets(gui::colorBack, widgetBack);
    }
}

void ComparisonApp::measurePanelContent() {
    panelContent.speedsWidth = speedRadio->bounds()->width;
    panelContent.speeds = static_cast<int>(speedRadio->getToggles().size());
    panelContent.speedWidth = 0;
    for (const gui::Toggle* speed : speedRadio->getToggles()) {
        panelContent.speedWidth = std::max(panelContent.speedWidth, speed->paddedBounds()->width);
        panelContent.speedHeight = speed->paddedBounds()->height;
    }
    panelContent.buttonPanelWidth = buttonPanel->bounds()->width;
    panelContent.buttonPanelHeight = buttonPanel->bounds()->height;
}

void ComparisonApp::fitHelpOverlay(const kit::Rectangle& place) {
    aboutPanel->moveTo(static_cast<int>(place.x), static_cast<int>(place.y));
    aboutPanel->resize(place.width, place.height);
    const float width = static_cast<float>(helpPicture->getWidth());
    const float height = static_cast<float>(helpPicture->getHeight());
    if (width <= 0 || height <= 0) return;
    // The picture at its own size while it fits, else smaller in its proportions,
    // with the room its label and the margins take.
    const float scale = std::min({1.0f, std::max(place.width - 8, 1.0f) / width,
                                  std::max(place.height - 20, 1.0f) / height});
    helpImage->setSize(width * scale, height * scale);
}

void ComparisonApp::layoutPanels() {
    const Layout layout = placePictures();
    // The sliders stretch with the window over the same ranges; each panel is fitted
    // around its widgets, so that no panel reaches into another.
    for (VideoLane* lane : lanes()) {
        lane->slider->setWidth(layout.positionSliderWidth);
        lane->panel->fitToWidgets();
    }
    mainRule->setWidth(layout.mainRuleWidth);
    timeSlider->setWidth(layout.timeSliderWidth);
    mainPanel->fitToWidgets();
    speedRadio->setColumns(layout.speedColumns);
    speedPanel->resize(layout.speedPanelWidth, layout.speedPanelHeight);
    fitHelpOverlay(layout.aboutPanel);

    // Panels sit on whole pixels.
    auto move = [](gui::Canvas& canvas, Position at) {
        canvas.moveTo(static_cast<int>(at.x), static_cast<int>(at.y));
    };
    move(*video1.panel, layout.video1Panel);
    move(*video2().panel, layout.video2Panel);
    move(*speedPanel, layout.speedPanel);
    move(*mainPanel, layout.mainPanel);
    move(*buttonPanel, layout.buttonPanel);
}

}  // namespace framepair
