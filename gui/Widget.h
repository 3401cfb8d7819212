#pragma once
#include <memory>
#include <string>
#include <vector>

#include "gui/Rect.h"
#include "gui/Types.h"
#include "kit/Color.h"

namespace kit {
class TrueTypeFont;
}

namespace gui {

/// Base of every widget and of the canvas. A widget owns its rectangle and its
/// padded rectangle (the rectangle grown by the padding, and by the label for
/// labelled controls) and draws itself in seven translucent layers, each
/// switched by a show flag: padded, padded outline, back, outline, outline
/// highlight, fill, fill highlight. Subclasses change the look by replacing
/// single paint steps and the behaviour by replacing single input handlers.
/// Changes travel up: a widget reports to its parent, usually the canvas.
class Widget {
public:
    Widget();
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    virtual void update();
    /// Paints the seven layers in order inside a saved drawing style.
    virtual void draw();

    virtual void paintBack();
    virtual void paintOutline();
    virtual void paintOutlineHighlight();
    virtual void paintFill();
    virtual void paintFillHighlight();
    virtual void paintPadded();
    virtual void paintPaddedOutline();

    // Input, in window coordinates and the kit's key and button codes.
    virtual void onMouseMove(int x, int y);
    virtual void onMouseDrag(int x, int y, int button);
    virtual void onMousePress(int x, int y, int button);
    virtual void onMouseRelease(int x, int y, int button);
    virtual void onKeyPress(int key);
    virtual void onKeyRelease(int key);
    virtual void onWindowResize(int width, int height);
    /// The pointer went where this widget's canvas does not take it (out of the
    /// canvas, or under an overlay): a hovered widget is hovered no longer, a
    /// press in progress goes on.
    virtual void onMouseLeave();

    virtual void setParent(Widget* newParent);
    /// Positions this widget's rectangle relative to r from now on.
    virtual void attachRectTo(Rect* r);
    virtual Widget* getParent() const;
    virtual Rect* bounds() const;
    virtual void setName(const std::string& newName);
    /// Stores the state without running onStateChanged.
    virtual void setState(int newState);

    virtual void setPaddedShown(bool shown);
    virtual void setPaddedOutlineShown(bool shown);
    virtual void setBackShown(bool shown);
    virtual void setOutlineShown(bool shown);
    virtual void setFillShown(bool shown);
    virtual void setFillHighlightShown(bool shown);
    virtual void setOutlineHighlightShown(bool shown);
    virtual bool isPaddedShown() const;
    virtual bool isPaddedOutlineShown() const;
    virtual bool isBackShown() const;
    virtual bool isOutlineShown() const;
    virtual bool isFillShown() const;
    virtual bool isFillHighlightShown() const;
    virtual bool isOutlineHighlightShown() const;

    virtual void setBackColor(kit::Color c);
    virtual void setOutlineColor(kit::Color c);
    virtual void setOutlineHighlightColor(kit::Color c);
    virtual void setFillColor(kit::Color c);
    virtual void setFillHighlightColor(kit::Color c);
    virtual void setPaddedColor(kit::Color c);
    virtual void setPaddedOutlineColor(kit::Color c);

    virtual int getKind() const;
    virtual void setFont(kit::TrueTypeFont* f);
    virtual void setVisible(bool v);
    virtual bool isVisible() const;
    virtual void toggleVisible();
    /// Visible and strictly inside the rectangle.
    virtual bool hitTest(float x, float y);
    virtual const std::string& getName() const;

    /// Passes a change of widget up to the parent.
    virtual void reportChange(Widget* widget);
    /// Reports this widget as changed to its parent.
    virtual void reportOwnChange();

    /// Stores the padding and reshapes the padded rectangle around the rectangle.
    virtual void setPadding(float p);
    /// A new width for the rectangle; the padded rectangle follows it.
    virtual void setWidth(float width);
    virtual float getPadding() const;
    virtual Rect* paddedBounds() const;
    /// Hook run by the controls after they change state; switches highlights.
    virtual void onStateChanged();
    virtual bool isDragWidget() const;
    virtual bool isEmbedded() const;
    virtual void setEmbedded(bool e);

    virtual void addChild(Widget* widget);
    virtual void removeChild(Widget* widget);
    virtual bool hasLabel() const;
    virtual bool isModal() const;
    /// Stores the flag and registers or unregisters this widget with the parent.
    virtual void setModal(bool m);
    virtual void registerModal(Widget* widget);
    virtual void unregisterModal(Widget* widget);
    virtual void addEmbedded(Widget* widget);
    virtual int embeddedCount() const;
    /// Forgets the embedded widgets; they stay marked embedded and are not deleted.
    virtual void clearEmbedded();

    int getId() const { return id; }
    int getState() const { return state; }
    bool isPressedInside() const { return pressedInside; }
    kit::TrueTypeFont* getFont() const { return font; }
    const std::vector<Widget*>& getEmbedded() const { return embeddedWidgets; }
    kit::Color getColor(ColorRole role) const;
    /// Sets one colour through its role's setter.
    void setColor(ColorRole role, kit::Color c);

protected:
    /// One paint step: a rectangle in a colour, filled or outlined, when shown.
    void paintLayer(bool shown, bool filled, kit::Color color, const Rect* r);

    Widget* parent = nullptr;
    std::unique_ptr<Rect> rect;
    kit::TrueTypeFont* font = nullptr;
    std::string name = "base";
    int kind = -1;
    bool visible = true;
    int id = -1;
    bool pressedInside = false;
    int state = stateNormal;
    bool embedded = false;
    bool modal = false;
    bool backShown = true;
    bool outlineShown = false;
    bool outlineHighlightShown = false;
    bool fillShown = false;
    bool fillHighlightShown = false;
    kit::Color backColor = defaultBackColor;
    kit::Color outlineColor = defaultOutlineColor;
    kit::Color outlineHighlightColor = defaultOutlineHighlightColor;
    kit::Color fillColor = defaultFillColor;
    kit::Color fillHighlightColor = defaultFillHighlightColor;
    float padding = 2.0f;
    std::unique_ptr<Rect> paddedRect;
    bool paddedShown = false;
    bool paddedOutlineShown = false;
    kit::Color paddedColor = defaultPaddedColor;
    kit::Color paddedOutlineColor = defaultPaddedOutlineColor;
    std::vector<Widget*> embeddedWidgets;  ///< not owned

private:
    friend class Canvas;  // hands out ids
};

}  // namespace gui
