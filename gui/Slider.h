#pragma once
#include <memory>
#include <string>

#include "gui/WidgetWithLabel.h"

namespace gui {

/// A bar filled from one end in proportion to a value between a minimum and a
/// maximum. Horizontal when made wider than high (fills from the left, the
/// label shows "name: value"), otherwise vertical (fills from the bottom, the
/// label shows the name, and the value is written beside the bar while it is
/// pressed). The position is kept normalised in 0..1 and mapped to the range
/// when read. Dragging, and the arrow keys while the pointer rests on the bar,
/// change it and report each change.
class Slider : public WidgetWithLabel {
public:
    Slider(float width, float height, float minimum, float maximum, float initialValue,
           const std::string& name);
    ~Slider() override;

    void paintFill() override;
    void paintFillHighlight() override;
    void onMouseMove(int x, int y) override;
    void onMouseDrag(int x, int y, int button) override;
    void onMousePress(int x, int y, int button) override;
    void onMouseRelease(int x, int y, int button) override;
    /// Arrow keys, only while hovered: left and down lower, up and right raise.
    void onKeyPress(int key) override;
    /// Places the label under the bar and spans the padded rectangle over both.
    void setParent(Widget* newParent) override;
    /// A longer or shorter bar over the same range: the value stays where it was
    /// in the range, and the padded rectangle still spans the label.
    void setWidth(float width) override;
    void setPaddedShown(bool shown) override;
    void setPaddedOutlineShown(bool shown) override;
    void onStateChanged() override;
    bool isDragWidget() const override;

    virtual void initialize(const std::string& sliderName, float min, float max,
                            float* initialValue, float width, float height, float x, float y);
    /// Sets the normalised value from a pointer position in window coordinates.
    virtual void setValueFromPoint(float x, float y);
    /// A horizontal slider's label shows its name and the current range value.
    virtual void refreshLabel();

    /// The value in the slider's range.
    float getRangeValue() const;
    /// Sets the value in range units, clamped to the range; reports nothing.
    void setValue(float rangeValue);
    float getMaximum() const { return maximum; }
    /// Moves the maximum end, keeping the range value (clamped to the new range);
    /// reports nothing.
    void setMaximum(float newMaximum);
    float getMinimum() const { return minimum; }
    /// The normalised position, 0 at the minimum end and 1 at the maximum end.
    float getNormalizedValue() const { return value; }
    float getIncrement() const { return increment; }
    void setIncrement(float step) { increment = step; }
    /// The range value as the label writes it.
    std::string formatValue(float rangeValue) const;

    float increment = 0;  ///< step of one arrow key, in range units

private:
    bool isHorizontal() const { return kind == kindSliderHorizontal; }
    void drawValueBar(kit::Color color);
    void setStateAndNotify(int newState);

    float value = 0;
    std::unique_ptr<float> valueCell;  ///< receives the range value after each change
    float maximum = 1;
    float minimum = 0;
    int valueDecimals = 2;
};

}  // namespace gui
