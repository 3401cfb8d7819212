#pragma once
#include <cstdint>

#include "kit/Color.h"

namespace gui {

/// The seven colours a widget paints with, one per paint step.
enum ColorRole : std::int32_t {
    colorBack = 0,
    colorOutline = 1,
    colorOutlineHighlight = 2,
    colorFill = 3,
    colorFillHighlight = 4,
    colorPadded = 5,
    colorPaddedOutline = 6,
};
constexpr int colorRoleCount = 7;

/// The colour every widget starts with for each role.
constexpr kit::Color defaultBackColor{0, 0, 0, 25};
constexpr kit::Color defaultOutlineColor{255, 255, 255, 100};
constexpr kit::Color defaultOutlineHighlightColor{255, 255, 255, 200};
constexpr kit::Color defaultFillColor{255, 255, 255, 200};
constexpr kit::Color defaultFillHighlightColor{255, 255, 255, 255};
constexpr kit::Color defaultPaddedColor{0, 0, 0, 100};
constexpr kit::Color defaultPaddedOutlineColor{255, 255, 255, 200};

/// What a widget is; canvases and applications dispatch on it. The gaps are unused.
enum WidgetKind : std::int32_t {
    kindLabel = 0,
    kindCanvas = 1,
    kindToggle = 2,
    kindButton = 3,
    kindSliderHorizontal = 4,
    kindSliderVertical = 5,
    kindRadio = 9,
    kindImage = 15,
    kindLabelButton = 16,
    kindLabelToggle = 17,
    kindImageToggle = 20,
    kindSpacer = 23,
};

/// Toggles of every look, and sliders of either orientation: the controls whose
/// value a canvas keeps in its settings files.
inline bool isToggleKind(int kind) {
    return kind == kindToggle || kind == kindLabelToggle || kind == kindImageToggle;
}
inline bool isSliderKind(int kind) {
    return kind == kindSliderHorizontal || kind == kindSliderVertical;
}

/// Pointer interaction state of a control.
enum WidgetState : std::int32_t {
    stateNormal = 0,  ///< neither hovered nor pressed
    stateOver = 1,    ///< hovered, no press in progress
    stateDown = 2,    ///< a press that began on the control is in progress
};

/// Which of a canvas's three fonts a label writes with.
enum FontKind : std::int32_t {
    fontLarge = 0,   ///< 10 pt
    fontMedium = 1,  ///< 8 pt
    fontSmall = 2,   ///< 6 pt
};

/// Maps value from [inputMin, inputMax] to [outputMin, outputMax], optionally
/// clamped to the output range (either direction). An empty input range gives
/// outputMin.
float mapLinear(float value, float inputMin, float inputMax, float outputMin, float outputMax,
                bool clamp = false);

}  // namespace gui
