#pragma once
#include <string>

#include "gui/WidgetWithLabel.h"

namespace kit {
class Image;
}

namespace gui {

/// A picture scaled into the widget's rectangle with a small label (its name)
/// underneath. The picture belongs to the caller and must outlive the widget.
class Image : public WidgetWithLabel {
public:
    Image(float width, float height, kit::Image* image, const std::string& name);
    ~Image() override;

    /// The picture in its own colours (untinted), when the fill is shown.
    void paintFill() override;
    /// Extends the padded rectangle over the label and shows the label.
    void setParent(Widget* newParent) override;
    void setVisible(bool v) override;
    void setPaddedShown(bool shown) override;
    void setPaddedOutlineShown(bool shown) override;
    /// Shows the picture at a new size, its label still underneath.
    void setSize(float width, float height);

private:
    void initializeImage(float width, float height, kit::Image* picture,
                         const std::string& imageName);

    kit::Image* image = nullptr;  ///< not owned
    bool showsLabel = true;
};

}  // namespace gui
