#pragma once
#include "gui/Widget.h"

namespace gui {

/// A thin filled bar that separates groups of widgets; only its fill is painted.
class Spacer : public Widget {
public:
    Spacer() = default;
    /// Construction and initialisation in one step.
    Spacer(float x, float y, float width, float height) { initialize(x, y, width, height); }

    void initialize(float x, float y, float width, float height) {
        rect = std::make_unique<Rect>(x, y, width, height);
        name = "GUI_SPACER";
        kind = kindSpacer;
        paddedRect =
            std::make_unique<Rect>(-padding, -padding, width + 2 * padding, height + 2 * padding);
        paddedRect->parent = rect.get();
        fillShown = true;
        backShown = false;
    }
};

}  // namespace gui
