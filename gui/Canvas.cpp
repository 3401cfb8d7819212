#include "gui/Canvas.h"

// [SECTION] construction and fonts
// [SECTION] adding, placing, finding and removing widgets
// [SECTION] drawing and update
// [SECTION] input routing, visibility and change notification
// [SECTION] geometry: fitting, centring, moving, resizing
// [SECTION] settings files

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "gui/ImageToggle.h"
#include "gui/Label.h"
#include "gui/Slider.h"
#include "gui/Spacer.h"
#include "gui/WidgetWithLabel.h"
#include "kit/Graphics.h"
#include "kit/TrueTypeFont.h"
#include "kit/XmlSettings.h"

namespace gui {

namespace {

bool isToggleKind(int kind) {
    return kind == kindToggle || kind == kindLabelToggle || kind == kindImageToggle;
}

bool isSliderKind(int kind) { return kind == kindSliderHorizontal || kind == kindSliderVertical; }

}  // namespace

// [SECTION] construction and fonts ------------------------------------------

Canvas::Canvas(float x, float y, float width, float height) {
    rect = std::make_unique<Rect>(x, y, width, height);
    name = "GUI_WIDGET_CANVAS";
    kind = kindCanvas;
    paddedRect = std::make_unique<Rect>(-padding, -padding, std::trunc(width) + 2 * padding,
                                        std::trunc(height) + 2 * padding);
    paddedRect->parent = rect.get();

    largeFont = std::make_unique<kit::TrueTypeFont>();
    mediumFont = std::make_unique<kit::TrueTypeFont>();
    smallFont = std::make_unique<kit::TrueTypeFont>();
    loadFonts("GUI/DejaVuSans-Bold.ttf", true, true, false, 0.0f, 150);
    font = mediumFont.get();

    eventArgs = std::make_unique<EventArgs>();
    eventArgs->widget = this;
    enabled = true;
    visible = true;
    registerKitListeners();
}

Canvas::~Canvas() {
    if (enabled) {
        enabled = false;
        visible = false;
        unregisterKitListeners();
    }
    eventArgs.reset();
    largeFont.reset();
    mediumFont.reset();
    smallFont.reset();
    widgets.clear();
}

std::unique_ptr<kit::TrueTypeFont>* Canvas::fontSlot(int fontKind) {
    switch (fontKind) {
        case fontLarge: return &largeFont;
        case fontMedium: return &mediumFont;
        case fontSmall: return &smallFont;
        default: return nullptr;
    }
}

kit::TrueTypeFont* Canvas::fontOf(int fontKind) const {
    switch (fontKind) {
        case fontLarge: return largeFont.get();
        case fontMedium: return mediumFont.get();
        case fontSmall: return smallFont.get();
        default: return nullptr;
    }
}

bool Canvas::loadFonts(const std::string& fileName, bool antiAliased, bool fullCharacterSet,
                       bool makeContours, float simplifyAmount, int dpi) {
    const bool large = replaceFont(fontLarge, fileName, 10, antiAliased, fullCharacterSet,
                                   makeContours, simplifyAmount, dpi);
    const bool medium = replaceFont(fontMedium, fileName, 8, antiAliased, fullCharacterSet,
                                    makeContours, simplifyAmount, dpi);
    const bool small = replaceFont(fontSmall, fileName, 6, antiAliased, fullCharacterSet,
                                   makeContours, simplifyAmount, dpi);
    if (!(large && medium && small)) return false;
    fontFileName = fileName;
    return true;
}

bool Canvas::replaceFont(int fontKind, const std::string& fileName, int pointSize,
                         bool antiAliased, bool fullCharacterSet, bool makeContours,
                         float simplifyAmount, int dpi) {
    std::unique_ptr<kit::TrueTypeFont>* slot = fontSlot(fontKind);
    if (!slot) return false;
    auto fresh = std::make_unique<kit::TrueTypeFont>();
    const bool loaded = fresh->load(fileName, pointSize, antiAliased, fullCharacterSet,
                                    makeContours, simplifyAmount, dpi);
    // Labels hold plain pointers to the canvas's fonts: move them to the new
    // font before the old one goes.
    if (kit::TrueTypeFont* old = slot->get()) {
        for (auto& widget : widgets)
            if (widget->getFont() == old) widget->setFont(fresh.get());
        if (font == old) font = fresh.get();
    }
    *slot = std::move(fresh);
    return loaded;
}

// [SECTION] adding, placing, finding and removing widgets -------------------

void Canvas::addChild(Widget* widget) {
    if (!widget) return;
    widget->setPadding(padding);
    for (Widget* part : widget->getEmbedded()) {
        addChild(part);
        part->attachRectTo(widget->bounds());
    }

    if (widget->hasLabel()) {
        auto* labelled = dynamic_cast<WidgetWithLabel*>(widget);
        Label* label = labelled ? labelled->labelWidget() : nullptr;
        if (label) {
            giveLabelFont(label);
            applyCanvasColors(label);
            registerWidget(labelled->releaseLabel().release());
        }
    } else if (widget->getKind() == kindLabel) {
        if (auto* label = dynamic_cast<Label*>(widget)) {
            giveLabelFont(label);
            applyCanvasColors(label);
        }
    }

    const int widgetKind = widget->getKind();
    if (isSliderKind(widgetKind) || isToggleKind(widgetKind)) {
        valueWidgets.push_back(widget);
    } else if (widgetKind == kindRadio) {
        if (auto* radio = dynamic_cast<Radio*>(widget)) {
            // The options become widgets of the canvas: each toggle, then its label.
            for (auto& toggle : radio->releaseToggles()) {
                Toggle* option = toggle.get();
                giveLabelFont(option->labelWidget());
                registerWidget(toggle.release());
                registerWidget(option->releaseLabel().release());
                valueWidgets.push_back(option);
            }
        }
    }

    widget->setPaddedOutlineShown(false);
    widget->setPaddedShown(widgetPaddingShown);
    applyCanvasColors(widget);
    widget->setParent(this);
    widget->attachRectTo(rect.get());
    registerWidget(widget);
}

void Canvas::registerWidget(Widget* widget) {
    if (!widget) return;
    widget->id = nextId++;
    widgets.emplace_back(widget);
    widgetsByName.emplace(widget->getName(), widget);  // after entries of the same name
}

void Canvas::giveLabelFont(Label* label) {
    if (!label) return;
    if (kit::TrueTypeFont* f = fontOf(label->getFontKind())) label->setFont(f);
}

void Canvas::applyCanvasColors(Widget* widget) {
    widget->setBackColor(backColor);
    widget->setOutlineColor(outlineColor);
    widget->setOutlineHighlightColor(outlineHighlightColor);
    widget->setFillColor(fillColor);
    widget->setFillHighlightColor(fillHighlightColor);
    widget->setPaddedColor(paddedColor);
    widget->setPaddedOutlineColor(paddedOutlineColor);
}

void Canvas::colorAllWidgets(ColorRole role, kit::Color color) {
    for (auto& widget : widgets) widget->setColor(role, color);
}

void Canvas::setWidgetPaddingShown(bool shown) {
    for (auto& widget : widgets) widget->setPaddedShown(shown);
    widgetPaddingShown = shown;
}

Widget* Canvas::addPlaced(Widget* widget, Placement where, Alignment align, bool alreadyAdded) {
    if (!widget) return nullptr;
    if (!alreadyAdded) addChild(widget);

    Rect& r = *widget->bounds();
    const Rect& padded = *widget->paddedBounds();
    const Rect& k = *rect;
    const float s = spacing;

    if (lastPlaced) {
        const Rect& lastPadded = *lastPlaced->paddedBounds();
        const Rect& lastRect = *lastPlaced->bounds();
        switch (where) {
            case placeBelow:
                r.y = lastPadded.absoluteY() + lastPadded.height - k.absoluteY() + s;
                break;
            case placeAbove:
                r.y = lastPadded.absoluteY() - padded.height - k.absoluteY();
                break;
            case placeLeft:
                r.x = lastPadded.absoluteX() - padded.width - k.absoluteX();
                r.y = lastRect.absoluteY() - k.absoluteY();
                break;
            case placeRight:
                r.x = lastPadded.absoluteX() + lastPadded.width - k.absoluteX() + s;
                r.y = lastRect.absoluteY() - k.absoluteY();
                break;
        }
    } else {
        r.y = s;
        if (where == placeLeft || where == placeRight) r.x = s;
    }

    switch (align) {
        case alignLeft: r.x = s; break;
        case alignRight: r.x = k.width - r.width - s; break;
        case alignTop: r.y = s; break;
        case alignBottom: r.y = k.height - r.height - s; break;
        case alignFree: break;
    }

    // A widget without size is placed but is no reference for the next one.
    if (r.width != 0 || r.height != 0) lastPlaced = widget;
    return widget;
}

Spacer* Canvas::appendSpacer() {
    auto* spacer = new Spacer(0.0f, 0.0f, rect->width - 2 * spacing, spacerThickness);
    addPlaced(spacer, placement, alignment, false);
    return spacer;
}

ImageToggle* Canvas::appendImageToggle(const std::string& toggleName,
                                       const std::string& picturePath, bool value, float width,
                                       float height, float x, float y, int /*fontKind*/) {
    // Every image toggle made here writes (its hidden label) in the medium font.
    auto* toggle = new ImageToggle(x, y, width, height, value, picturePath, toggleName, fontMedium);
    addPlaced(toggle, placement, alignment, false);
    return toggle;
}

Radio* Canvas::appendRadio(const std::string& radioName, const std::vector<std::string>& options,
                           int orientation, int fontKind) {
    auto* radio = new Radio(radioName, options, orientation, toggleSize, toggleSize, 0.0f, 0.0f,
                            fontKind);
    addPlaced(radio, placement, alignment, false);
    return radio;
}

Widget* Canvas::findWidget(const std::string& widgetName, int widgetId) const {
    const auto range = widgetsByName.equal_range(widgetName);
    if (range.first == range.second) return nullptr;
    if (widgetId != -1) {
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->getId() == widgetId) return it->second;
    }
    return range.first->second;
}

std::unique_ptr<Widget> Canvas::detach(Widget* widget) {
    // Entries are matched by identity, so widgets sharing a name stay intact.
    for (auto it = modalWidgets.begin(); it != modalWidgets.end(); ++it) {
        if (it->second == widget) {
            modalWidgets.erase(it);
            break;
        }
    }
    for (auto it = widgetsByName.begin(); it != widgetsByName.end(); ++it) {
        if (it->second == widget) {
            widgetsByName.erase(it);
            break;
        }
    }
    valueWidgets.erase(std::remove(valueWidgets.begin(), valueWidgets.end(), widget),
                       valueWidgets.end());
    if (lastPlaced == widget) lastPlaced = nullptr;
    if (eventArgs && eventArgs->widget == widget) eventArgs->widget = this;

    std::unique_ptr<Widget> owned;
    auto found = std::find_if(widgets.begin(), widgets.end(),
                              [widget](const std::unique_ptr<Widget>& w) { return w.get() == widget; });
    if (found != widgets.end()) {
        owned = std::move(*found);
        widgets.erase(found);
    }
    return owned;
}

void Canvas::removeChild(Widget* widget) {
    if (!widget) return;
    std::unique_ptr<Widget> owned = detach(widget);
    if (!owned) return;  // not ours: never delete what another owner holds

    if (widget->hasLabel()) {
        if (auto* labelled = dynamic_cast<WidgetWithLabel*>(widget))
            removeChild(labelled->labelWidget());
    }
    for (Widget* part : widget->getEmbedded()) removeChild(part);
    widget->clearEmbedded();
    // The options of a radio group report to it: they go with it.
    if (auto* radio = dynamic_cast<Radio*>(widget))
        for (Toggle* option : radio->getToggles()) removeChild(option);
    // owned deletes the widget here
}

void Canvas::clearWidgets() {
    modalWidgets.clear();
    widgetsByName.clear();
    valueWidgets.clear();
    lastPlaced = nullptr;
    if (eventArgs) eventArgs->widget = this;
    widgets.clear();
}

void Canvas::registerModal(Widget* widget) { modalWidgets[widget->getName()] = widget; }

void Canvas::unregisterModal(Widget* widget) { modalWidgets.erase(widget->getName()); }

// [SECTION] drawing and update ----------------------------------------------

void Canvas::update() {
    for (std::size_t i = 0; i < widgets.size(); ++i) widgets[i]->update();
}

bool Canvas::liesInside(const Rect& r) const {
    const float ax = r.absoluteX(), ay = r.absoluteY();
    const float x1 = std::min(ax, ax + r.width), x2 = std::max(ax, ax + r.width);
    const float y1 = std::min(ay, ay + r.height), y2 = std::max(ay, ay + r.height);
    const float kx = rect->absoluteX(), ky = rect->absoluteY();
    const float kx1 = std::min(kx, kx + rect->width), kx2 = std::max(kx, kx + rect->width);
    const float ky1 = std::min(ky, ky + rect->height), ky2 = std::max(ky, ky + rect->height);
    return kx1 < x1 && x2 < kx2 && ky1 < y1 && y2 < ky2;
}

void Canvas::draw() {
    kit::pushStyle();
    kit::pushAttributes();
    kit::disableDepthTestAndLighting();
    kit::enableAlphaBlending();
    kit::setRectMode(kit::RectMode::corner);
    kit::setLineWidth(1.0f);

    // On a canvas the fill layers lie under the outlines.
    paintPadded();
    paintPaddedOutline();
    paintBack();
    paintFill();
    paintFillHighlight();
    paintOutline();
    paintOutlineHighlight();

    // Backwards: widgets registered earlier (a control's label) lie on top.
    for (std::size_t i = widgets.size(); i-- > 0;) {
        Widget* widget = widgets[i].get();
        if (!widget->isVisible()) continue;
        if (liesInside(*widget->bounds()) || widget->isModal()) widget->draw();
    }

    kit::popAttributes();
    kit::popStyle();
}

// [SECTION] input routing, visibility and change notification --------------

// Indexed loops: a change listener may add widgets while the event is routed.
template <class Fn>
void Canvas::forVisibleWidgets(Fn fn) {
    for (std::size_t i = 0; i < widgets.size(); ++i)
        if (widgets[i]->isVisible()) fn(widgets[i].get());
}

template <class Fn>
void Canvas::forAllWidgets(Fn fn) {
    for (std::size_t i = 0; i < widgets.size(); ++i) fn(widgets[i].get());
}

template <class Fn>
void Canvas::forPointerTargets(int x, int y, Fn fn) {
    if (rect->contains(static_cast<float>(x), static_cast<float>(y))) {
        forVisibleWidgets(fn);
        return;
    }
    std::vector<Widget*> modal;
    for (const auto& entry : modalWidgets) modal.push_back(entry.second);
    for (Widget* widget : modal)
        if (widget->isVisible()) fn(widget);
}

void Canvas::onMouseMove(int x, int y) {
    forPointerTargets(x, y, [&](Widget* w) { w->onMouseMove(x, y); });
}

void Canvas::onMousePress(int x, int y, int button) {
    forPointerTargets(x, y, [&](Widget* w) { w->onMousePress(x, y, button); });
}

// Drags and releases reach every visible widget, so a pressed control follows
// the pointer out of the canvas and sees the release there.
void Canvas::onMouseDrag(int x, int y, int button) {
    forVisibleWidgets([&](Widget* w) { w->onMouseDrag(x, y, button); });
}

void Canvas::onMouseRelease(int x, int y, int button) {
    forVisibleWidgets([&](Widget* w) { w->onMouseRelease(x, y, button); });
}

void Canvas::onKeyPress(int key) {
    forAllWidgets([&](Widget* w) { w->onKeyPress(key); });
}

void Canvas::onKeyRelease(int key) {
    forAllWidgets([&](Widget* w) { w->onKeyRelease(key); });
}

void Canvas::onWindowResize(int width, int height) {
    forAllWidgets([&](Widget* w) { w->onWindowResize(width, height); });
}

void Canvas::appUpdate() { update(); }
void Canvas::appDraw() { draw(); }
void Canvas::appKeyPressed(int key) { onKeyPress(key); }
void Canvas::appKeyReleased(int key) { onKeyRelease(key); }
void Canvas::appMousePressed(int x, int y, int button) { onMousePress(x, y, button); }
void Canvas::appMouseDragged(int x, int y, int button) { onMouseDrag(x, y, button); }
void Canvas::appMouseReleased(int x, int y, int button) { onMouseRelease(x, y, button); }
void Canvas::appMouseMoved(int x, int y) { onMouseMove(x, y); }
void Canvas::appWindowResized(int width, int height) { onWindowResize(width, height); }

void Canvas::setVisible(bool v) {
    visible = v;
    if (v && !enabled) {
        enabled = true;
        registerKitListeners();
    } else if (!v && enabled) {
        enabled = false;
        unregisterKitListeners();
    }
}

void Canvas::toggleVisible() { setVisible(!enabled); }

void Canvas::reportChange(Widget* widget) {
    eventArgs->widget = widget;
    changeEvent.notify(*eventArgs);
}

void Canvas::onStateChanged() {}

bool Canvas::hitTestCanvas(int x, int y) {
    if (enabled && rect->contains(static_cast<float>(x), static_cast<float>(y))) return true;
    for (const auto& entry : modalWidgets) {
        Widget* widget = entry.second;
        if (widget->isVisible() && widget->hitTest(static_cast<float>(x), static_cast<float>(y)))
            return true;
    }
    return false;
}

// [SECTION] geometry: fitting, centring, moving, resizing -------------------

void Canvas::fitToWidgets() {
    float w = 0, h = 0;
    const float kx = rect->absoluteX(), ky = rect->absoluteY();
    for (auto& widget : widgets) {
        if (!widget->isVisible()) continue;
        const Rect& r = *widget->bounds();
        const Rect& p = *widget->paddedBounds();
        const float w1 = r.absoluteX() + p.width - kx;
        const float w2 = p.absoluteX() + p.width - kx;
        const float h1 = r.absoluteY() + p.height - ky;
        const float h2 = p.absoluteY() + p.height - ky;
        if (w1 > w)
            w = w1;
        else if (w2 > w)
            w = w2;
        if (h1 > h)
            h = h1;
        else if (h2 > h)
            h = h2;
    }
    resize(w, h);
}

void Canvas::centreWidgets(bool horizontally, bool vertically) {
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (auto& widget : widgets) {
        const Rect& r = *widget->bounds();
        minX = std::min(minX, r.x);
        maxX = std::max(maxX, r.x + r.width);
        minY = std::min(minY, r.y);
        maxY = std::max(maxY, r.y + r.height);
    }
    const float dx = rect->halfWidth - (maxX - minX) * 0.5f;
    const float dy = rect->halfHeight - (maxY - minY) * 0.5f;
    for (auto& widget : widgets) {
        if (!widget->isVisible() || widget->isEmbedded()) continue;
        Rect& r = *widget->bounds();
        if (horizontally) r.x = dx - padding + r.x;
        if (vertically) r.y = dy - padding + r.y;
    }
}

void Canvas::centreWidgetsHorizontally() { centreWidgets(true, false); }
void Canvas::centreWidgetsVertically() { centreWidgets(false, true); }
void Canvas::centreWidgetsBoth() { centreWidgets(true, true); }
void Canvas::setSpareFlagB(bool flag) { spareFlagB = flag; }
void Canvas::setSpareFlagA(bool flag) { spareFlagA = flag; }

void Canvas::moveTo(int x, int y) {
    rect->x = static_cast<float>(x);
    rect->y = static_cast<float>(y);
}

void Canvas::resizeHeight(float height) { resize(rect->width, height); }
void Canvas::resizeWidth(float width) { resize(width, rect->height); }

void Canvas::resize(float width, float height) {
    rect->setWidth(width);
    rect->setHeight(height);
    paddedRect->setWidth(width + 2 * padding);
    paddedRect->setHeight(height + 2 * padding);
}

// [SECTION] settings files --------------------------------------------------

void Canvas::storeValues(const std::string& fileName) {
    kit::XmlSettings document;
    for (Widget* widget : valueWidgets) {
        const int index = document.addTag("Widget");
        document.pushTag("Widget", index);
        document.setValue("Kind", widget->getKind());
        document.setValue("Name", widget->getName());
        writeWidgetEntry(widget, document);
        document.popTag();
    }
    document.save(fileName);  // writes a temporary file and renames it over the target
}

void Canvas::writeWidgetEntry(Widget* widget, kit::XmlSettings& document) {
    const int widgetKind = widget->getKind();
    if (isToggleKind(widgetKind)) {
        if (auto* toggle = dynamic_cast<Button*>(widget))
            document.setValue("Value", toggle->getValue() ? 1 : 0);
    } else if (isSliderKind(widgetKind)) {
        if (auto* slider = dynamic_cast<Slider*>(widget))
            document.setValue("Value", static_cast<double>(slider->getRangeValue()));
    }
}

void Canvas::restoreValues(const std::string& fileName) {
    kit::XmlSettings document;
    document.load(fileName);  // a failed load leaves the document empty
    const int count = document.getNumTags("Widget");
    for (int i = 0; i < count; ++i) {
        if (!document.pushTag("Widget", i)) continue;
        const std::string widgetName = document.getValue("Name", std::string("NULL"));
        if (Widget* widget = findWidget(widgetName)) {
            readWidgetEntry(widget, document);
            if (notifyOnLoad) reportChange(widget);
        }
        document.popTag();
    }
}

void Canvas::readWidgetEntry(Widget* widget, kit::XmlSettings& document) {
    const int widgetKind = widget->getKind();
    if (isToggleKind(widgetKind)) {
        if (auto* toggle = dynamic_cast<Button*>(widget)) {
            const int stored = document.getValue("Value", toggle->getValue() ? 1 : 0);
            toggle->setValue(stored != 0);
        }
    } else if (isSliderKind(widgetKind)) {
        if (auto* slider = dynamic_cast<Slider*>(widget)) {
            double stored = document.getValue("Value", static_cast<double>(slider->getRangeValue()));
            if (std::isnan(stored)) return;  // "nan" parses as a number but means none
            stored = std::clamp(stored, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX));
            slider->setValue(static_cast<float>(stored));
        }
    }
}

}  // namespace gui
