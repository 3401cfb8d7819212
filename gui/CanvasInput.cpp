// Input routing: which of a canvas's widgets get each pointer and key event from
// the kit, the canvas's place in the kit's event lists while it is shown, and
// the change notification to the application.
#include <vector>

#include "gui/Canvas.h"

namespace gui {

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

bool Canvas::coveredAt(int x, int y) const {
    return coveringCanvas && coveringCanvas->isEnabled() &&
           coveringCanvas->bounds()->contains(static_cast<float>(x), static_cast<float>(y));
}

bool Canvas::takesPointerAt(int x, int y) const {
    return rect->contains(static_cast<float>(x), static_cast<float>(y)) && !coveredAt(x, y);
}

template <class Fn>
void Canvas::forPointerTargets(int x, int y, Fn fn) {
    if (coveredAt(x, y)) return;  // out of reach under the overlay, modal widgets too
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
    // Moves reach widgets only while the pointer is in the canvas, so the widgets
    // learn here that it left: none stays hovered (and taking the arrow keys).
    if (!takesPointerAt(x, y)) forAllWidgets([](Widget* w) { w->onMouseLeave(); });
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

}  // namespace gui
