#pragma once
// Shared fixture of the toolkit tests: a headless loop that has drawn its first
// frame (so mouse input is delivered), a recording renderer, a change log and
// helpers that send input through the kit exactly as the window would.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/Canvas.h"
#include "gui/Slider.h"
#include "kit/AppEvents.h"
#include "kit/Loop.h"
#include "kit/RecordingRenderer.h"
#include "kit/TrueTypeFont.h"

namespace guitest {

/// One change a canvas reported, with the values read when it arrived.
struct Report {
    gui::Widget* widget = nullptr;
    std::string name;
    bool value = false;    ///< buttons and toggles
    float rangeValue = 0;  ///< sliders
    float normalized = 0;  ///< sliders
};

/// Listener that records every notification of a canvas's change event.
struct ChangeLog {
    std::vector<Report> reports;

    void onChange(gui::EventArgs& args) {
        Report r;
        r.widget = args.widget;
        r.name = args.widget->getName();
        if (auto* b = dynamic_cast<gui::Button*>(args.widget)) r.value = b->getValue();
        if (auto* s = dynamic_cast<gui::Slider*>(args.widget)) {
            r.rangeValue = s->getRangeValue();
            r.normalized = s->getNormalizedValue();
        }
        reports.push_back(r);
    }
    void listenTo(gui::Canvas& canvas) { canvas.changeEvent.add(this, &ChangeLog::onChange); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Report& r : reports) out.push_back(r.name);
        return out;
    }
};

/// A pointer or key event as the window delivers it.
struct Input {
    enum Kind { move, press, drag, release, key };
    Kind kind;
    float x = 0, y = 0;  ///< window coordinates (rounded to whole pixels when sent)
    int keyCode = 0;
};

inline Input moveTo(float x, float y) { return {Input::move, x, y, 0}; }
inline Input pressAt(float x, float y) { return {Input::press, x, y, 0}; }
inline Input dragTo(float x, float y) { return {Input::drag, x, y, 0}; }
inline Input releaseAt(float x, float y) { return {Input::release, x, y, 0}; }
inline Input keyPress(int code) { return {Input::key, 0, 0, code}; }

/// Absolute rectangle of a widget, for assertions and for aiming the pointer.
inline kit::Rectangle absolute(const gui::Rect& r) {
    return kit::Rectangle{r.absoluteX(), r.absoluteY(), r.width, r.height};
}

class GuiTest : public ::testing::Test {
protected:
    GuiTest() : loop(std::make_unique<kit::App>(), 1300, 650), scoped(recorder) {
        loop.setup();
        loop.frame();  // mouse events are delivered only after the first frame
        recorder.reset();
    }

    std::unique_ptr<gui::Canvas> makeCanvas(float x = 0, float y = 0, float w = 600,
                                            float h = 200) {
        return std::make_unique<gui::Canvas>(x, y, w, h);
    }

    void send(const Input& in) {
        const int x = static_cast<int>(in.x), y = static_cast<int>(in.y);
        switch (in.kind) {
            case Input::move: loop.mouseMoved(x, y); break;
            case Input::press: loop.mousePressed(x, y, kit::mouseButtonLeft); break;
            case Input::drag: loop.mouseDragged(x, y); break;
            case Input::release: loop.mouseReleased(x, y, kit::mouseButtonLeft); break;
            case Input::key: loop.keyPressed(in.keyCode); break;
        }
    }
    void send(const std::vector<Input>& inputs) {
        for (const Input& in : inputs) send(in);
    }
    void click(float x, float y) { send({pressAt(x, y), releaseAt(x, y)}); }

    /// Width of a text in one of the canvas's fonts, measured by the font itself.
    static float textWidth(const gui::Canvas& canvas, int fontKind, const std::string& text) {
        return canvas.fontOf(fontKind)->getStringBoundingBox(text, 0, 0).width;
    }
    /// The height every label of that font has: the box of "1".
    static float labelHeight(const gui::Canvas& canvas, int fontKind) {
        return canvas.fontOf(fontKind)->getStringBoundingBox("1", 0, 0).height;
    }

    kit::Loop loop;
    kit::RecordingRenderer recorder;
    kit::ScopedRenderer scoped;
};

}  // namespace guitest
