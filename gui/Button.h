#pragma once
#include <memory>
#include <string>

#include "gui/WidgetWithLabel.h"

namespace gui {

/// A momentary button: its value turns true on a press and false again on the
/// release or when the pointer is dragged off it; both changes are reported.
/// It is drawn as a box, filled while the value is true, with its label to the
/// right; the label is part of the clickable area.
class Button : public WidgetWithLabel {
public:
    Button(const std::string& name, bool value, float width, float height, float x, float y,
           int fontKind);
    ~Button() override;

    /// The box in the fill colour while the value is true.
    void paintFill() override;
    void onMouseMove(int x, int y) override;
    void onMouseDrag(int x, int y, int button) override;
    void onMousePress(int x, int y, int button) override;
    void onMouseRelease(int x, int y, int button) override;
    /// Places the label right of the box and widens the padded rectangle over it.
    void setParent(Widget* newParent) override;
    void setVisible(bool v) override;
    bool hitTest(float x, float y) override;
    /// Hover outlines the box and highlights the label; a press fills the box.
    void onStateChanged() override;

    virtual void initialize(const std::string& buttonName, bool* value, float width, float height,
                            float x, float y, int fontKind);
    /// Sets the value without reporting; the box's fill follows it.
    virtual void setValue(bool b);
    /// Uses the caller's bool from now on (the caller keeps it alive).
    virtual void bindValue(bool* cell);

    bool getValue() const { return *valueCell; }

protected:
    /// For subclasses that run an initialisation of their own.
    Button() = default;

    /// In the box, or on the label while it is visible.
    bool inHitRegion(float x, float y) const;
    /// setValue(not value), then report this control.
    void flip();
    void setStateAndNotify(int newState);
    /// Makes the owned cell (or takes the caller's) and sets the value from it.
    void setUpValueCell(bool* value);
    /// Shared initialisation of the label button and label toggle.
    void initializeLabelledBox(const std::string& buttonName, bool* value, float width,
                               float height, float x, float y, int fontKind, int widgetKind);
    /// Shared placement of the label button and label toggle: the caption sits
    /// inside the box; extraRoom is the margin the caption must leave free.
    void placeLabelInsideBox(Widget* newParent, bool sizeToLabel, bool labelAtLeft,
                             float extraRoom);

    bool* valueCell = nullptr;
    bool valueCellExternal = false;
    bool showsLabel = true;

private:
    std::unique_ptr<bool> ownedCell;
};

}  // namespace gui
