// The widgets a canvas owns: adding them (labels and radio options become
// widgets of the canvas too), giving them the canvas's fonts and colours, finding
// them by name and removing them again.
#include <algorithm>

#include "gui/Canvas.h"
#include "gui/Label.h"
#include "gui/WidgetWithLabel.h"

namespace gui {

// Takes ownership of the widget and registers its dependants first: embedded parts, then the label
// or radio options, then the widget itself. A labelled widget on a canvas whose next id is 5 thus
// gives its label 5 and takes 6.
void Canvas::addChild(Widget* widget) {
    if (!widget) return;
    widget->setPadding(padding);
    for (Widget* part : widget->getEmbedded()) {
        addChild(part);
        // Has to follow addChild, which ends by attaching the part to the canvas's own rectangle;
        // the part must move with its widget instead.
        part->attachRectTo(widget->bounds());
    }

    if (widget->hasLabel()) {
        auto* labelled = dynamic_cast<WidgetWithLabel*>(widget);
        Label* label = labelled ? labelled->labelWidget() : nullptr;
        if (label) {
            // The font must arrive before setParent below, because labelled widgets measure their
            // label there, and a label without a font has no text size yet.
            giveLabelFont(label);
            applyCanvasColors(label);
            // Ownership moves from the widget to the canvas, while the widget keeps a plain
            // pointer that setParent and removeChild still use.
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
                // The plain pointer is taken first because release() empties toggle, and the
                // option is still needed for its label and for valueWidgets.
                Toggle* option = toggle.get();
                giveLabelFont(option->labelWidget());
                registerWidget(toggle.release());
                registerWidget(option->releaseLabel().release());
                // Options hold the values, so they are listed here and the radio group itself is
                // not.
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

// Ids count up in order of registration. The name is read once, here, so lookups use the name the
// widget had when it was added.
void Canvas::registerWidget(Widget* widget) {
    if (!widget) return;
    widget->id = nextId++;
    widgets.emplace_back(widget);
    widgetsByName.emplace(widget->getName(), widget);  // after entries of the same name
}

// When the canvas has no font of that kind the label keeps the one it has, or stays unmeasured.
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
    // Remembered so that addChild gives widgets added later the same setting.
    widgetPaddingShown = shown;
}

// The id only chooses among widgets of one name. With two called "gain", ids 3 and 7, asking for 7
// finds the second, while -1 or an unknown id such as 5 gives the first registered.
Widget* Canvas::findWidget(const std::string& widgetName, int widgetId) const {
    const auto range = widgetsByName.equal_range(widgetName);
    if (range.first == range.second) return nullptr;
    if (widgetId != -1) {
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->getId() == widgetId) return it->second;
    }
    return range.first->second;
}

// Clears the canvas's references to the widget, then hands its ownership to the caller. The result
// is null when the canvas does not own it.
std::unique_ptr<Widget> Canvas::detach(Widget* widget) {
    // Entries are matched by identity, so widgets sharing a name stay intact.
    for (auto it = modalWidgets.begin(); it != modalWidgets.end(); ++it) {
        if (it->second == widget) {
            modalWidgets.erase(it);
            // Leaving at once matters: the erased iterator must not be advanced.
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
    // The shared event record would otherwise keep pointing at a widget about to be deleted.
    if (eventArgs && eventArgs->widget == widget) eventArgs->widget = this;

    std::unique_ptr<Widget> owned;
    auto found =
        std::find_if(widgets.begin(), widgets.end(),
                     [widget](const std::unique_ptr<Widget>& w) { return w.get() == widget; });
    if (found != widgets.end()) {
        // Moved out before the erase, which would delete the widget if the entry still owned it.
        owned = std::move(*found);
        widgets.erase(found);
    }
    return owned;
}

// Removes a widget with everything addChild registered for it. owned keeps the widget alive to the
// end, since its label, parts and options are read from it after it has left the lists.
void Canvas::removeChild(Widget* widget) {
    if (!widget) return;
    std::unique_ptr<Widget> owned = detach(widget);
    if (!owned) return;  // not ours: never delete what another owner holds

    if (widget->hasLabel()) {
        if (auto* labelled = dynamic_cast<WidgetWithLabel*>(widget))
            removeChild(labelled->labelWidget());
    }
    for (Widget* part : widget->getEmbedded()) removeChild(part);
    // The parts may be gone by now, so the widget's pointers to them are dropped.
    widget->clearEmbedded();
    // The options of a radio group report to it: they go with it.
    if (auto* radio = dynamic_cast<Radio*>(widget))
        for (Toggle* option : radio->getToggles()) removeChild(option);
    // owned deletes the widget here
}

// Non-owning references go first, so none outlives its widget. nextId is left alone, so ids are
// not handed out again.
void Canvas::clearWidgets() {
    modalWidgets.clear();
    widgetsByName.clear();
    valueWidgets.clear();
    lastPlaced = nullptr;
    if (eventArgs) eventArgs->widget = this;
    widgets.clear();
}

// One entry per name: a second modal widget with the same name replaces the first.
void Canvas::registerModal(Widget* widget) { modalWidgets[widget->getName()] = widget; }

void Canvas::unregisterModal(Widget* widget) { modalWidgets.erase(widget->getName()); }

}  // namespace gui
