/*
 * Builds one toggle per option, lays the toggles out and keeps the choice among them exclusive.
 * setParent makes the group the toggles' parent, so an option's report arrives at reportChange,
 * which switches the others off before passing it up. Layout and switching go through the plain
 * pointers in toggles; ownership sits in ownedToggles until releaseToggles moves it out, and from
 * then on the new owner must keep the toggles alive while the group uses them.
 */
#include "gui/Radio.h"

namespace gui {

Radio::Radio(const std::string& name, const std::vector<std::string>& options, int orientation,
             float width, float height, float x, float y, int fontKind) {
    rect = std::make_unique<Rect>(x, y, width, height);
    this->name = name;
    kind = kindRadio;
    backShown = false;
    this->orientation = orientation;
    paddedRect =
        std::make_unique<Rect>(-padding, -padding, width + 2 * padding, height + 2 * padding);
    paddedRect->parent = rect.get();
    for (const std::string& option : options) {
        auto toggle = std::make_unique<Toggle>(0.0f, 0.0f, width, height, false, option, fontKind);
        toggle->setEmbedded(true);
        toggles.push_back(toggle.get());
        ownedToggles.push_back(std::move(toggle));
    }
    active = nullptr;
}

Radio::~Radio() = default;

std::vector<std::unique_ptr<Toggle>> Radio::releaseToggles() { return std::move(ownedToggles); }

void Radio::setParent(Widget* newParent) {
    parent = newParent;
    for (Toggle* t : toggles) {
        t->setParent(this);
        t->attachRectTo(rect.get());
    }
    arrange();
}

void Radio::setColumns(int newColumns) {
    columns = newColumns < 0 ? 0 : newColumns;
    arrange();
}

// A horizontal group with columns 2 and three options padded to 50 × 20 puts them at (0, 0), (50,
// 0) and (0, 20), which makes widest 100 and totalHeight 40.
void Radio::arrange() {
    const float p = padding;
    float widest = 0, totalHeight = 0, nextX = 0, nextY = 0;
    const bool horizontal = orientation == orientationHorizontal;
    int inRow = 0;
    for (Toggle* t : toggles) {
        const Rect* padded = t->paddedBounds();
        if (horizontal) {
            // A full row: the next option starts the row below.
            if (columns > 0 && inRow == columns) {
                nextX = 0;
                nextY = totalHeight;
                inRow = 0;
            }
            t->bounds()->x = nextX;
            t->bounds()->y = nextY;
            nextX += padded->width;
            totalHeight = nextY + padded->height;
            if (nextX > widest) widest = nextX;
            ++inRow;
        } else {
            t->bounds()->x = 0;
            t->bounds()->y = nextY;
            if (padded->width > widest) widest = padded->width;
            totalHeight += padded->height;
            nextY += padded->height;
        }
    }

    paddedRect->x = -p;
    paddedRect->y = -p;
    rect->setWidth(widest - p);
    rect->setHeight(totalHeight - p);
    // With widest 100 and p 4 the group is 96 wide. Embedded, its padded rectangle runs from -4 to
    // 96 and has no right margin; otherwise it runs to 100. The bottom works the same way.
    if (embedded) {
        paddedRect->setWidth(widest);
        paddedRect->setHeight(totalHeight);
    } else {
        paddedRect->setWidth(widest + p);
        paddedRect->setHeight(totalHeight + p);
    }
}

void Radio::setVisible(bool v) {
    visible = v;
    for (Toggle* t : toggles) t->setVisible(v);
}

void Radio::reportChange(Widget* widget) {
    activate(widget->getName());
    if (parent) parent->reportChange(widget);
}

void Radio::reportOwnChange() {
    if (parent && active) parent->reportChange(active);
}

// With duplicate names each match goes on and active ends at the last one; with no match all go
// off and active keeps its earlier toggle.
void Radio::activate(const std::string& optionName) {
    for (Toggle* t : toggles) {
        if (t->getName() == optionName) {
            t->setValue(true);
            active = t;
        } else {
            t->setValue(false);
        }
    }
}

}  // namespace gui
