// Settings files a canvas is asked to restore from, of every bad shape: none of
// them may crash the reader, hang it or set a widget to a value the file does
// not hold. (Empty, cut and malformed files are also covered by the toolkit's
// own tests; these are the large and strange ones.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "BadFiles.h"
#include "Clips.h"
#include "gui/Canvas.h"
#include "gui/LabelToggle.h"
#include "gui/Slider.h"
#include "Workspace.h"
#include "kit/AppEvents.h"
#include "kit/DataPath.h"
#include "kit/Loop.h"
#include "kit/RecordingRenderer.h"
#include "kit/XmlSettings.h"

namespace hardening {

using testsupport::programData;
using testsupport::Workspace;
namespace {

std::string entry(const std::string& name, const std::string& value) {
    return "<Widget><Kind>4</Kind><Name>" + name + "</Name><Value>" + value + "</Value></Widget>\n";
}

std::string repeated(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

struct SettingsCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    float slider;  ///< the slider's value after the restore (it starts at 300)
    bool about;    ///< the toggle's value after the restore (it starts off)
    int reports;   ///< changes reported by the canvas
};

std::vector<SettingsCase> cases() {
    return {
        {"EmptyFile", [](const std::string& p) { writeWhole(p, ""); }, 300, false, 0},
        {"CutInsideAnElement",
         [](const std::string& p) { writeWhole(p, entry("TIME: ", "500") + "<Widget><Name>ABO"); },
         300, false, 0},
        {"NotXml",
         [](const std::string& p) { writeWhole(p, std::string("\0\x89PNG\r\n\x1a\n", 9)); }, 300,
         false, 0},
        {"ADirectory", [](const std::string& p) { mkdir(p.c_str(), 0755); }, 300, false, 0},
        // A hundred thousand entries, the last one wins: read in one pass, not one
        // pass per entry.
        {"HundredThousandEntries",
         [](const std::string& p) {
             writeWhole(p, repeated(entry("UNKNOWN", "1"), 100000) + entry("TIME: ", "700"));
         },
         700, false, 1},
        {"HundredThousandEntriesOfOneWidget",
         [](const std::string& p) {
             writeWhole(p, repeated(entry("ABOUT", "1") + entry("ABOUT", "0"), 50000) +
                               entry("ABOUT", "1"));
         },
         300, true, 100001},
        {"NestedAMillionDeep",
         [](const std::string& p) {
             writeWhole(p, repeated("<Widget>", 1000000) + repeated("</Widget>", 1000000));
         },
         300, false, 0},
        {"TenMegabyteName",
         [](const std::string& p) { writeWhole(p, entry(std::string(10 << 20, 'N'), "1")); }, 300,
         false, 0},
        {"TenMegabyteValue",
         [](const std::string& p) {
             writeWhole(p, entry("TIME: ", "5" + std::string(10 << 20, '0')));
         },
         1000, false, 1},
        {"HugeNumbers",
         [](const std::string& p) {
             writeWhole(p, entry("TIME: ", "-1e999999") + entry("TIME: ", "1e999999"));
         },
         1000, false, 2},
    };
}

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class SettingsFile : public testing::TestWithParam<SettingsCase> {
protected:
    void SetUp() override {
        kit::setDataRoot(programData());
        loop.setup();
        canvas = std::make_unique<gui::Canvas>(0, 0, 800, 300);
        slider = canvas->addBelow(new gui::Slider(500, 16, 0, 1000, 300, "TIME: "));
        about = canvas->addBelow(new gui::LabelToggle(145, false, "ABOUT", gui::fontMedium, 0));
        canvas->changeEvent.add(this, &SettingsFile::onChange);
    }
    void onChange(gui::EventArgs&) { ++reports; }

    kit::Loop loop{std::make_unique<kit::App>(), 1300, 650};
    kit::RecordingRenderer recorder;
    kit::ScopedRenderer scoped{recorder};
    std::unique_ptr<gui::Canvas> canvas;
    gui::Slider* slider = nullptr;
    gui::LabelToggle* about = nullptr;
    int reports = 0;
};

TEST_P(SettingsFile, RestoresOnlyWhatTheFileHolds) {
    const SettingsCase& c = GetParam();
    testsupport::TempDir dir;
    const std::string path = dir.file("values.xml");
    c.make(path);
    canvas->restoreValues(path);
    EXPECT_FLOAT_EQ(slider->getRangeValue(), c.slider);
    EXPECT_EQ(about->getValue(), c.about);
    EXPECT_EQ(reports, c.reports);
}

INSTANTIATE_TEST_SUITE_P(Canvas, SettingsFile, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<SettingsCase>& info) {
                             return info.param.name;
                         });

// Reading the elements of one name in turn goes on from the last one found;
// any other order, nesting, appending and reloading must still find the
// element asked for.
TEST(SettingsLookup, FindsElementsByIndexInAnyOrder) {
    testsupport::TempDir dir;
    kit::XmlSettings settings;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(settings.addTag("W"), i);
        ASSERT_TRUE(settings.pushTag("W", i));
        settings.setValue("N", i);
        settings.addTag("W");  // an element of the same name one level down
        settings.popTag();
    }
    auto numberOf = [&settings](int which) {
        if (!settings.pushTag("W", which)) return -1;
        const int n = settings.getValue("N", -1);
        EXPECT_TRUE(settings.pushTag("W", 0));
        EXPECT_FALSE(settings.pushTag("W", 1));
        settings.popTag();
        settings.popTag();
        return n;
    };
    for (int which : {0, 1, 2, 4, 3, 0, 4, 2, 1}) EXPECT_EQ(numberOf(which), which);
    EXPECT_EQ(numberOf(5), -1);

    EXPECT_EQ(settings.addTag("W"), 5);  // appended after a lookup of the fourth
    EXPECT_EQ(numberOf(4), 4);
    EXPECT_TRUE(settings.pushTag("W", 5));
    settings.popTag();

    // A document read anew holds other elements: none of the old ones is used,
    // not even the second one found just before (its memory is gone).
    ASSERT_TRUE(settings.pushTag("W", 1));
    settings.popTag();
    ASSERT_TRUE(writeWhole(dir.file("other.xml"), "<W><N>10</N></W><W><N>11</N></W>"));
    ASSERT_TRUE(settings.load(dir.file("other.xml")));
    for (int which : {1, 0, 1}) {
        ASSERT_TRUE(settings.pushTag("W", which));
        EXPECT_EQ(settings.getValue("N", -1), 10 + which);
        EXPECT_FALSE(settings.pushTag("W", 0));  // the new elements hold no W of their own
        settings.popTag();
    }
    EXPECT_FALSE(settings.pushTag("W", 2));
}

}  // namespace
}  // namespace hardening
