#pragma once
#include <opencv2/core/mat.hpp>

#include "Color.h"
#include "Rectangle.h"

namespace kit {

class Image;

enum class RectMode { corner, center };

/// The drawing style that pushStyle saves and popStyle restores.
struct Style {
    Color color{255, 255, 255, 255};
    bool filled = true;
    RectMode rectMode = RectMode::corner;
    float lineWidth = 1.0f;
    Color background{0, 0, 0, 255};
};

// Drawing functions; each forwards to the current renderer with the current style.

void setBackground(Color c);  ///< stores the colour and clears the window to it
Color getBackground();

void pushStyle();
void popStyle();  ///< restores colour, fill mode, rectangle mode and line width
const Style& currentStyle();
void resetStyle();  ///< back to the defaults with an empty stack (the loop's start)

void setColor(Color c);
void fill();    ///< shapes are filled
void noFill();  ///< shapes are outlined
void setRectMode(RectMode mode);
void setLineWidth(float width);

/// A rectangle in the current colour and fill mode; with RectMode::center (x, y)
/// is its centre.
void drawRect(float x, float y, float width, float height);

/// The difference of two pictures of one size and layout, |a - b| times gain per channel
/// (at most 255), drawn opaque into the rectangle; see Renderer::difference.
void drawDifference(const Image& a, const Image& b, float x, float y, float width, float height,
                    int gain);
/// The same on the processor: `out` gets the difference picture (in a's layout).
void differencePixels(const cv::Mat& a, const cv::Mat& b, int gain, cv::Mat& out);

/// Save and restore all attributes of the renderer.
void pushAttributes();
void popAttributes();
void enableAlphaBlending();
void disableDepthTestAndLighting();
/// See Renderer::prepareForPictures.
void prepareForPictures();

}  // namespace kit
