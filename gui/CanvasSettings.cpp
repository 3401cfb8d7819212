// Settings files: the values of a canvas's sliders and toggles written to an XML
// file and read back.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "gui/Canvas.h"
#include "gui/Slider.h"
#include "kit/XmlSettings.h"

namespace gui {

// Entries follow the order of valueWidgets, so a radio group is saved through its option toggles,
// never as a group of its own.
void Canvas::storeValues(const std::string& fileName) {
    kit::XmlSettings document;
    for (Widget* widget : valueWidgets) {
        const int index = document.addTag("Widget");
        // Values set from here to popTag land inside this entry; without the matching pop the next
        // widget would nest in it.
        document.pushTag("Widget", index);
        document.setValue("Kind", widget->getKind());
        document.setValue("Name", widget->getName());
        writeWidgetEntry(widget, document);
        document.popTag();
    }
    document.save(fileName);  // writes a temporary file and renames it over the target
}

// Kind picks the branch and a checked cast confirms it. A widget that passes neither leaves an
// entry without a Value.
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

// Entries are matched by name, not by position, so widgets may be added or reordered between
// saving and loading. An entry with no matching widget is skipped, and a widget with no entry
// keeps its value.
void Canvas::restoreValues(const std::string& fileName) {
    kit::XmlSettings document;
    document.load(fileName);  // a failed load leaves the document empty
    const int count = document.getNumTags("Widget");
    for (int i = 0; i < count; ++i) {
        // A failed push has entered nothing, so this path must skip popTag as well.
        if (!document.pushTag("Widget", i)) continue;
        const std::string widgetName = document.getValue("Name", std::string("NULL"));
        if (Widget* widget = findWidget(widgetName)) {
            readWidgetEntry(widget, document);
            // Reported after the value is set, so listeners read the restored one.
            if (notifyOnLoad) reportChange(widget);
        }
        document.popTag();
    }
}

// The present value serves as the default, so an entry without a Value changes nothing.
void Canvas::readWidgetEntry(Widget* widget, kit::XmlSettings& document) {
    const int widgetKind = widget->getKind();
    if (isToggleKind(widgetKind)) {
        if (auto* toggle = dynamic_cast<Button*>(widget)) {
            const int stored = document.getValue("Value", toggle->getValue() ? 1 : 0);
            toggle->setValue(stored != 0);
        }
    } else if (isSliderKind(widgetKind)) {
        if (auto* slider = dynamic_cast<Slider*>(widget)) {
            double stored =
                document.getValue("Value", static_cast<double>(slider->getRangeValue()));
            // This test must come before the clamp: comparisons with NaN are false, so std::clamp
            // would let it through.
            if (std::isnan(stored)) return;  // "nan" parses as a number but means none
            // Converting a double outside float's range is undefined, so 1e300 or infinity becomes
            // FLT_MAX first.
            stored =
                std::clamp(stored, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX));
            slider->setValue(static_cast<float>(stored));
        }
    }
}

}  // namespace gui
