// Fuzz target: any bytes as a settings file, read by the XML settings layer and
// restored onto a canvas holding every kind of value widget.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "gui/Canvas.h"
#include "gui/LabelButton.h"
#include "gui/LabelToggle.h"
#include "gui/Slider.h"
#include "kit/DataPath.h"
#include "kit/XmlSettings.h"

namespace {

// Path of the one temporary file. Each input overwrites it, and the exit handler removes it.
std::string settingsPath;
gui::Canvas* canvas = nullptr;
gui::Slider* slider = nullptr;

// Aborts instead of returning an error, because the fuzzer records an input as a finding when the
// process dies on it.
void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

/// Walks the document the way a reader of settings does, through every accessor.
void readEverything(kit::XmlSettings& settings) {
    const int widgets = settings.getNumTags("Widget");
    check(widgets >= 0, "a negative element count");
    for (int i = 0; i < widgets; ++i) {
        check(settings.pushTag("Widget", i), "an element that was counted cannot be entered");
        (void)settings.getValue("Name", std::string("NULL"));
        (void)settings.getValue("Kind", 0);
        (void)settings.getValue("Value", 0.0);
        // Each successful push needs its pop. Without it the next pushTag would search inside this
        // Widget, and the level check at the end would fail.
        settings.popTag();
    }
    // Valid indexes run from 0 to widgets - 1, so the count itself must be refused. With no Widget
    // at all this tries index 0.
    check(!settings.pushTag("Widget", widgets), "an element past the count can be entered");
    check(settings.getPushLevel() == 0, "the reader did not come back to the top");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kit::setDataRoot(FRAMEPAIR_DATA_DIR);
    // mkstemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/framepair-settings-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    settingsPath = name;
    std::atexit([] { std::remove(settingsPath.c_str()); });

    // Built once and kept for the whole run, so values restored from one input are still there
    // when the next one is restored.
    canvas = new gui::Canvas(0, 0, 800, 300);
    slider = canvas->addBelow(new gui::Slider(500, 16, 0, 1000, 0, "TIME: "));
    canvas->addBelow(new gui::LabelToggle(145, false, "ABOUT", gui::fontMedium, 0));
    canvas->addBelow(new gui::LabelButton(145, false, "EXPORT FRAME", gui::fontMedium, 0));
    canvas->appendImageToggle("PLAY_MAIN_BT", "GUI/play.png", false, 22, 18, 0, 0, gui::fontSmall);
    canvas->appendRadio("RADIO", {"1.0x", "2.0x"}, gui::orientationHorizontal, gui::fontSmall);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(settingsPath.c_str(), "wb");
    if (!file) std::abort();
    // An empty input may come with a null pointer. Opening with "wb" has already truncated the
    // file, so it is simply left empty.
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    kit::XmlSettings settings;
    if (settings.load(settingsPath)) readEverything(settings);

    // Runs even when the load above failed, so the canvas also meets files that the settings layer
    // refuses.
    canvas->restoreValues(settingsPath);
    const float value = slider->getRangeValue();
    // The bounds are the slider's own minimum and maximum from its constructor, and both ends are
    // allowed.
    check(!std::isnan(value) && value >= 0 && value <= 1000, "the slider left its range");
    return 0;
}
