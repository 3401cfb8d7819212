#pragma once
#include <memory>
#include <string>

#include "gui/Toggle.h"

namespace kit {
class Image;
}

namespace gui {

/// A latching toggle drawn as a picture tinted by its state: back colour while
/// off, fill colour while on, with the highlight colours drawn over it on hover
/// and press. Its label is never shown, so only the picture is clickable. A
/// picture that fails to load leaves the toggle working, just invisible.
class ImageToggle : public Toggle {
public:
    ImageToggle(float x, float y, float width, float height, bool value,
                const std::string& picturePath, const std::string& name, int fontKind);
    ~ImageToggle() override;

    void paintBack() override;
    void paintOutlineHighlight() override;
    void paintFill() override;
    void paintFillHighlight() override;

    const kit::Image* picture() const { return image.get(); }

private:
    void initializeImageToggle(float width, float height, bool* value,
                               const std::string& picturePath, const std::string& toggleName,
                               int fontKind);
    void drawPicture(kit::Color tint, bool filled);

    std::unique_ptr<kit::Image> image;
};

}  // namespace gui
