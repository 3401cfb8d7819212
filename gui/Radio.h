#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Toggle.h"
#include "gui/Widget.h"

namespace gui {

/// Layout direction of a radio group; only orientationHorizontal makes a row.
enum Orientation : std::int32_t {
    orientationVertical = 0,
    orientationHorizontal = 1,
};

/// A group of toggles of which one is on, laid out in a row or a column. A click
/// on an option switches it on and the others off and is reported with the
/// option's toggle as the changed widget. The group makes its toggles and holds
/// them until a canvas adopts them (releaseToggles); the canvas then draws and
/// routes input to them as widgets of its own.
class Radio : public Widget {
public:
    Radio(const std::string& name, const std::vector<std::string>& options, int orientation,
          float width, float height, float x, float y, int fontKind);
    ~Radio() override;

    /// Lays out the options and sizes the group around them.
    void setParent(Widget* newParent) override;
    /// A horizontal group puts at most this many options in a row and wraps the
    /// rest onto the rows below (0: all in one row); lays them out again.
    void setColumns(int columns);
    int getColumns() const { return columns; }
    void setVisible(bool v) override;
    /// An option reported a click: activate it, then pass it on.
    void reportChange(Widget* widget) override;
    /// Reports the active option, if any.
    void reportOwnChange() override;

    /// Switches on the options named optionName and every other one off; reports nothing.
    void activate(const std::string& optionName);
    Toggle* getActive() const { return active; }
    std::vector<Toggle*> getToggles() const { return toggles; }

    /// Hands the option toggles over to a new owner (the canvas).
    std::vector<std::unique_ptr<Toggle>> releaseToggles();

private:
    /// Places the options (rows or a column) and sizes the group around them.
    void arrange();

    int orientation = orientationVertical;
    int columns = 0;
    std::vector<Toggle*> toggles;  ///< in option order
    Toggle* active = nullptr;
    std::vector<std::unique_ptr<Toggle>> ownedToggles;  ///< until a canvas adopts them
};

}  // namespace gui
