#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/EventArgs.h"
#include "gui/KitGlue.h"
#include "gui/Placement.h"
#include "gui/Radio.h"
#include "gui/Widget.h"
#include "kit/Event.h"

namespace kit {
class TrueTypeFont;
class XmlSettings;
}  // namespace kit

namespace gui {

class ImageToggle;
class Label;
class Spacer;

/// A panel that owns widgets, places each new one against the last, draws them
/// over the application's drawing, routes the kit's input to them and reports
/// their changes through changeEvent. A canvas registers with the kit's
/// application events when made; hiding it unregisters it, showing it again
/// registers it at the end of the kit's lists (so it is drawn on top).
///
/// Widgets handed to a canvas (addChild, addBelow, ...) belong to it from then
/// on, together with the labels of controls and the options of radio groups.
class Canvas : public Widget, public KitGlue {
public:
    Canvas(float x, float y, float width, float height);
    ~Canvas() override;

    // Widget
    void update() override;
    void draw() override;
    void onMouseMove(int x, int y) override;
    void onMouseDrag(int x, int y, int button) override;
    void onMousePress(int x, int y, int button) override;
    void onMouseRelease(int x, int y, int button) override;
    void onKeyPress(int key) override;
    void onKeyRelease(int key) override;
    void onWindowResize(int width, int height) override;
    /// Also registers with or unregisters from the kit's events.
    void setVisible(bool v) override;
    void toggleVisible() override;
    /// Notifies changeEvent with the widget.
    void reportChange(Widget* widget) override;
    void onStateChanged() override;
    /// Takes ownership of the widget and files it, without placing it.
    void addChild(Widget* widget) override;
    /// Removes the widget (with its label) and deletes it.
    void removeChild(Widget* widget) override;
    void registerModal(Widget* widget) override;
    void unregisterModal(Widget* widget) override;

    // KitGlue
    void appUpdate() override;
    void appDraw() override;
    void appKeyPressed(int key) override;
    void appKeyReleased(int key) override;
    void appMousePressed(int x, int y, int button) override;
    void appMouseDragged(int x, int y, int button) override;
    void appMouseReleased(int x, int y, int button) override;
    void appMouseMoved(int x, int y) override;
    void appWindowResized(int width, int height) override;

    /// Writes the values of sliders and toggles to an XML file (relative to the
    /// data folder unless absolute), replacing it only once fully written.
    virtual void storeValues(const std::string& fileName);
    virtual void writeWidgetEntry(Widget* widget, kit::XmlSettings& document);
    /// Reads a file written by storeValues and reports each widget it sets, in
    /// file order. A missing or unreadable file changes nothing.
    virtual void restoreValues(const std::string& fileName);
    virtual void readWidgetEntry(Widget* widget, kit::XmlSettings& document);
    /// Inside the enabled canvas, or on a visible modal widget.
    virtual bool hitTestCanvas(int x, int y);
    /// While the overlay canvas is shown, the pointer on it reaches no widget of
    /// this canvas (nullptr: nothing covers it). The overlay must outlive this canvas.
    void setCoveredBy(const Canvas* overlay) { coveringCanvas = overlay; }
    /// Resizes the canvas to enclose its visible widgets' padded rectangles.
    virtual void fitToWidgets();
    virtual void centreWidgets(bool horizontally, bool vertically);
    virtual void centreWidgetsHorizontally();
    virtual void centreWidgetsVertically();
    virtual void centreWidgetsBoth();
    /// Deletes every widget, labels included.
    virtual void clearWidgets();
    virtual void setSpareFlagB(bool flag);
    virtual void setSpareFlagA(bool flag);
    virtual void moveTo(int x, int y);
    virtual void resizeHeight(float height);
    virtual void resizeWidth(float width);
    virtual void resize(float width, float height);

    /// Loads the three fonts (10, 8 and 6 pt) from one file; true when all loaded.
    bool loadFonts(const std::string& fileName, bool antiAliased, bool fullCharacterSet,
                   bool makeContours, float simplifyAmount, int dpi);
    /// Replaces the font of one kind; labels that used the old font get the new one.
    bool replaceFont(int fontKind, const std::string& fileName, int pointSize, bool antiAliased,
                     bool fullCharacterSet, bool makeContours, float simplifyAmount, int dpi);

    /// Adds the widget (unless alreadyAdded) and places it against the last one.
    Widget* addPlaced(Widget* widget, Placement placement, Alignment alignment, bool alreadyAdded);
    template <class W>
    W* addBelow(W* widget) {
        addPlaced(widget, placeBelow, alignLeft, false);
        return widget;
    }
    template <class W>
    W* addRight(W* widget) {
        addPlaced(widget, placeRight, alignFree, false);
        return widget;
    }
    /// A spacer across the canvas, placed with the canvas's placement and alignment.
    Spacer* appendSpacer();
    ImageToggle* appendImageToggle(const std::string& name, const std::string& picturePath,
                                   bool value, float width, float height, float x, float y,
                                   int fontKind);
    Radio* appendRadio(const std::string& name, const std::vector<std::string>& options,
                       int orientation, int fontKind);

    /// Gives the widget the next id and files it; takes ownership.
    void registerWidget(Widget* widget);
    void giveLabelFont(Label* label);
    void applyCanvasColors(Widget* widget);
    /// Sets one colour on every widget present now; later widgets are not affected.
    void colorAllWidgets(ColorRole role, kit::Color color);
    void setWidgetPaddingShown(bool shown);
    /// The first widget of that name; with an id, preferably the one with that id.
    Widget* findWidget(const std::string& widgetName, int widgetId = -1) const;

    kit::Event<EventArgs> changeEvent;

    bool isEnabled() const { return enabled; }
    kit::TrueTypeFont* fontOf(int fontKind) const;
    const std::string& getFontFileName() const { return fontFileName; }
    std::size_t widgetCount() const { return widgets.size(); }
    Widget* widgetAt(std::size_t index) const { return widgets[index].get(); }
    const std::vector<Widget*>& getValueWidgets() const { return valueWidgets; }
    float getSpacing() const { return spacing; }
    void setSpacing(float s) { spacing = s; }
    float getToggleSize() const { return toggleSize; }
    void setPlacement(Placement p) { placement = p; }
    void setAlignment(Alignment a) { alignment = a; }

private:
    std::unique_ptr<kit::TrueTypeFont>* fontSlot(int fontKind);
    bool liesInside(const Rect& r) const;
    /// Whether the shown overlay lies at (x, y).
    bool coveredAt(int x, int y) const;
    /// Whether the canvas takes the pointer at (x, y): inside it and not under its overlay.
    bool takesPointerAt(int x, int y) const;
    /// Removes the widget's entries and returns it, owned, when the canvas held it.
    std::unique_ptr<Widget> detach(Widget* widget);
    /// Widgets that get pointer input at (x, y): all visible ones inside the
    /// canvas, otherwise the visible modal ones; none under a shown overlay.
    template <class Fn>
    void forPointerTargets(int x, int y, Fn fn);
    template <class Fn>
    void forVisibleWidgets(Fn fn);
    template <class Fn>
    void forAllWidgets(Fn fn);

    std::unique_ptr<kit::TrueTypeFont> largeFont;
    std::unique_ptr<kit::TrueTypeFont> mediumFont;
    std::unique_ptr<kit::TrueTypeFont> smallFont;
    std::unique_ptr<EventArgs> eventArgs;
    bool spareFlagA = true;
    bool spareFlagB = true;
    std::multimap<std::string, Widget*> widgetsByName;  ///< not owning
    std::vector<std::unique_ptr<Widget>> widgets;       ///< owning, in registration order
    std::map<std::string, Widget*> modalWidgets;        ///< not owning
    std::vector<Widget*> valueWidgets;                  ///< not owning
    Widget* lastPlaced = nullptr;
    const Canvas* coveringCanvas = nullptr;
    bool enabled = true;
    bool notifyOnLoad = true;
    int nextId = 0;
    float spacing = 4.0f;
    float toggleSize = 16.0f;
    float spacerThickness = 1.0f;
    std::string fontFileName = "GUI/DejaVuSans-Bold.ttf";
    Placement placement = placeBelow;
    Alignment alignment = alignLeft;
    bool widgetPaddingShown = false;
};

}  // namespace gui
