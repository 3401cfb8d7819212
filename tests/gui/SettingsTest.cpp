// Storing and restoring widget values in XML settings files, good and bad.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Clips.h"
#include "GuiFixture.h"
#include "gui/ImageToggle.h"
#include "gui/LabelButton.h"
#include "gui/LabelToggle.h"
#include "gui/Radio.h"
#include "kit/XmlSettings.h"

namespace {

using namespace guitest;

// Returns the whole file as one string, so tests can check the raw text that a parsed document
// would hide. A file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, and the text
// is complete on disk before a test restores from it. Earlier contents are truncated.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Writes the children in the same order as a stored file. The name and value go in without
// escaping, so they must not contain markup characters.
std::string entry(int kind, const std::string& name, const std::string& value) {
    return "<Widget><Kind>" + std::to_string(kind) + "</Kind><Name>" + name + "</Name><Value>" +
           value + "</Value></Widget>\n";
}

class Settings : public GuiTest {
protected:
    // The order in which the widgets are added is the order in which their values are stored, so
    // the tests' expected lists depend on it. The label button sits in the middle to show that it
    // is passed over. The log is attached last, once the canvas is complete.
    Settings() : canvas(makeCanvas(0, 0, 800, 300)) {
        slider = canvas->addBelow(new gui::Slider(500, 16, 0, 1000, 0, "TIME: "));
        play = canvas->appendImageToggle("PLAY_MAIN_BT", "absent.png", false, 22, 18, 0, 0,
                                         gui::fontMedium);
        about = canvas->addBelow(new gui::LabelToggle(145, false, "ABOUT", gui::fontMedium, 0));
        export_ =
            canvas->addBelow(new gui::LabelButton(0, false, "EXPORT FRAME", gui::fontMedium, 0));
        radio = canvas->appendRadio("RADIO", {"1.0x", "2.0x", "3.0x"}, gui::orientationHorizontal,
                                    gui::fontSmall);
        log.listenTo(*canvas);
    }

    testsupport::TempDir dir;
    std::unique_ptr<gui::Canvas> canvas;
    gui::Slider* slider;
    gui::ImageToggle* play;
    gui::LabelToggle* about;
    // The trailing underscore is needed because export is a C++ keyword.
    gui::LabelButton* export_;
    gui::Radio* radio;
    ChangeLog log;
};

// Setting values from code and storing them must not notify anyone, which the empty log at the end
// confirms. The slider is stored in range units with nine decimals, and the toggles as 1 or 0.
TEST_F(Settings, StoredFileIsASequenceOfWidgetElements) {
    slider->setValue(42);
    play->setValue(true);
    const std::string path = dir.file("values.xml");
    canvas->storeValues(path);

    kit::XmlSettings doc;
    ASSERT_TRUE(doc.load(path));
    // Slider, image toggle, label toggle, then the radio options one by one;
    // the label button is not a value widget.
    ASSERT_EQ(doc.getNumTags("Widget"), 6);
    const struct {
        int kind;
        const char* name;
        const char* value;
    } expected[] = {
        {4, "TIME: ", "42.000000000"},
        {20, "PLAY_MAIN_BT", "1"},
        {17, "ABOUT", "0"},
        {2, "1.0x", "0"},
        {2, "2.0x", "0"},
        {2, "3.0x", "0"},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // pushTag() makes the lookups below relative to element i. It must be paired with
        // popTag(), or the next index would be searched inside this element instead of at the top
        // level.
        ASSERT_TRUE(doc.pushTag("Widget", i));
        // The default of -1 matches no expected kind, so a missing element fails the check instead
        // of passing as a value.
        EXPECT_EQ(doc.getValue("Kind", -1), expected[i].kind);
        EXPECT_EQ(doc.getValue("Name", std::string()), expected[i].name);
        EXPECT_EQ(doc.getValue("Value", std::string()), expected[i].value);
        doc.popTag();
    }
    const std::string text = readFile(path);
    // The lookups above go by tag name and cannot show the order of the children, so the order of
    // kind, name and value is checked in the raw text.
    EXPECT_LT(text.find("<Kind>4</Kind>"), text.find("<Name>TIME: </Name>"));
    EXPECT_LT(text.find("<Name>TIME: </Name>"), text.find("<Value>42.000000000</Value>"));
    EXPECT_EQ(text.find("EXPORT FRAME"), std::string::npos);
    EXPECT_TRUE(log.reports.empty());
}

// The canvas does hold a widget, but a label carries no value. The file must contain no markup at
// all, not even an XML declaration or an empty root element.
TEST_F(Settings, CanvasWithoutValueWidgetsStoresNoElements) {
    auto empty = makeCanvas();
    empty->addBelow(new gui::Label("TITLE", gui::fontMedium));
    const std::string path = dir.file("empty.xml");
    empty->storeValues(path);
    kit::XmlSettings doc;
    doc.load(path);
    EXPECT_EQ(doc.getNumTags("Widget"), 0);
    EXPECT_EQ(readFile(path).find('<'), std::string::npos);
}

// The values are changed between storing and restoring, so only the file can bring them back: 10
// returns to 250.5, and the radio goes from "3.0x" to "2.0x".
TEST_F(Settings, RoundTripRestoresValuesAndReportsInFileOrder) {
    slider->setValue(250.5f);
    about->setValue(true);
    radio->activate("2.0x");
    const std::string path = dir.file("round.xml");
    canvas->storeValues(path);

    slider->setValue(10);
    about->setValue(false);
    radio->activate("3.0x");
    canvas->restoreValues(path);

    EXPECT_FLOAT_EQ(slider->getRangeValue(), 250.5f);
    // The label text is the name, then ": ", then the value with two decimals. The name itself
    // ends in a colon and a blank, hence the double colon.
    EXPECT_EQ(slider->labelWidget()->getText(), "TIME: : 250.50");
    EXPECT_TRUE(about->getValue());
    EXPECT_FALSE(play->getValue());
    // Each option is restored on its own, and each restored widget is reported.
    EXPECT_EQ(log.names(), (std::vector<std::string>{"TIME: ", "PLAY_MAIN_BT", "ABOUT", "1.0x",
                                                     "2.0x", "3.0x"}));
    std::vector<bool> options;
    for (gui::Toggle* t : radio->getToggles()) options.push_back(t->getValue());
    EXPECT_EQ(options, (std::vector<bool>{false, true, false}));
}

// The entries are in a different order from the widgets on the canvas, and the reports follow the
// file. "ABOUT" carries the slider's kind and the value 5, yet it is read as a toggle, for which
// this non-zero integer means on.
TEST_F(Settings, RestoredValuesAreReadByTheWidgetFoundByName) {
    const std::string path = dir.file("hand.xml");
    writeFile(path, entry(4, "ABOUT", "5") +  // the kind in the file is not looked at
                        entry(20, "PLAY_MAIN_BT", "0") + entry(2, "1.0x", "1") +
                        entry(2, "3.0x", "1") + entry(4, "TIME: ", "12345.5"));
    // Switched on first, so the stored 0 has a visible effect.
    play->setValue(true);
    canvas->restoreValues(path);
    EXPECT_TRUE(about->getValue());
    EXPECT_FALSE(play->getValue());
    EXPECT_TRUE(radio->getToggles()[0]->getValue());  // two options stored on: both on
    EXPECT_TRUE(radio->getToggles()[2]->getValue());
    EXPECT_EQ(slider->getRangeValue(), 1000);  // clamped to the maximum
    EXPECT_EQ(log.names(),
              (std::vector<std::string>{"ABOUT", "PLAY_MAIN_BT", "1.0x", "3.0x", "TIME: "}));
}

// Seven entries give five reports. The nameless one and "UNKNOWN" match no widget and stay silent,
// while an entry whose widget exists is reported even if its value is missing or unreadable and
// the old one is kept.
TEST_F(Settings, BadEntriesAreSkippedOrLeaveTheValue) {
    // The starting values differ from zero and off, so a bad text that was read as 0 would show up
    // as a change.
    slider->setValue(300);
    about->setValue(true);
    const std::string path = dir.file("bad.xml");
    writeFile(path,
              "<Widget><Kind>4</Kind><Value>1</Value></Widget>\n"   // no name: looked up as NULL
                  + entry(4, "UNKNOWN", "1")                        // no such widget: skipped
                  + entry(4, "TIME: ", "abc")                       // not a number: kept
                  + entry(4, "TIME: ", "nan")                       // not a value either
                  + entry(17, "ABOUT", "yes")                       // not an integer: kept
                  + "<Widget><Name>PLAY_MAIN_BT</Name></Widget>\n"  // no value: kept, reported
                  + entry(4, "TIME: ", "-1e300"));                  // far below: the minimum
    canvas->restoreValues(path);
    EXPECT_EQ(log.names(),
              (std::vector<std::string>{"TIME: ", "TIME: ", "ABOUT", "PLAY_MAIN_BT", "TIME: "}));
    // These values were captured as each report arrived. They still show 300 although the last
    // entry then takes the slider down to 0.
    EXPECT_FLOAT_EQ(log.reports[0].rangeValue, 300);
    EXPECT_FLOAT_EQ(log.reports[1].rangeValue, 300);
    EXPECT_TRUE(about->getValue());
    EXPECT_FALSE(play->getValue());
    EXPECT_EQ(slider->getRangeValue(), 0);
}

// An entry without a name is looked up under the text "NULL", so a widget that really has this
// name receives the value. The toggle starts off, and the stored 1 switches it on.
TEST_F(Settings, EntryWithoutNameFindsAWidgetNamedNull) {
    auto* nullToggle =
        canvas->addBelow(new gui::Toggle(0, 0, 16, 16, false, "NULL", gui::fontSmall));
    const std::string path = dir.file("null.xml");
    writeFile(path, "<Widget><Kind>2</Kind><Value>1</Value></Widget>\n");
    canvas->restoreValues(path);
    EXPECT_TRUE(nullToggle->getValue());
    EXPECT_EQ(log.names(), std::vector<std::string>{"NULL"});
}

// A file is restored only if all of it parses. The full text has 146 characters and the truncated
// one keeps 146 / 2 + 7 = 80: the complete first entry of 79 and the opening bracket of the next.
// Even so, the intact slider entry is not applied. In the last case the XML is valid, but widgets
// nested in another element are not looked for.
TEST_F(Settings, BadFilesRestoreNothing) {
    const std::string full = entry(4, "TIME: ", "500.000000000") + entry(17, "ABOUT", "1");
    const struct {
        const char* title;
        std::string text;
    } files[] = {
        {"empty", ""},
        {"truncated", full.substr(0, full.size() / 2 + 7)},
        {"malformed", "<Widget><Name>TIME: </Name><Value>5</Widget></Value>"},
        {"not xml", "\x01\x02 binary \xff\xfe"},
        {"other elements",
         "<Settings><Widget><Name>ABOUT</Name><Value>1</Value></Widget></Settings>"},
    };
    // The passes share one canvas without a reset, so a value applied by one file would also fail
    // the checks of the files after it.
    for (const auto& f : files) {
        SCOPED_TRACE(f.title);
        const std::string path = dir.file("bad.xml");
        writeFile(path, f.text);
        canvas->restoreValues(path);
        EXPECT_TRUE(log.reports.empty());
        EXPECT_EQ(slider->getRangeValue(), 0);
        EXPECT_FALSE(about->getValue());
    }
    // A path with nothing to read must leave the widgets alone in the same way, without a report.
    canvas->restoreValues(dir.file("missing.xml"));
    canvas->restoreValues("");
    EXPECT_TRUE(log.reports.empty());
}

TEST_F(Settings, UnwritablePathLeavesNoFileBehind) {
    namespace fs = std::filesystem;
    // Storing does not create parent folders, so a path through a missing one fails and leaves the
    // directory as it was.
    canvas->storeValues(dir.file("no/such/folder/values.xml"));
    EXPECT_FALSE(fs::exists(dir.file("no")));

    // The target is a folder: the write cannot replace it, and nothing is left over.
    fs::create_directory(dir.file("taken"));
    canvas->storeValues(dir.file("taken"));
    EXPECT_TRUE(fs::is_directory(dir.file("taken")));
    std::vector<std::string> entries;
    // The listing covers the folder that holds the target, so a temporary file left beside it by
    // the failed store would appear as a second entry.
    for (const auto& e : fs::directory_iterator(dir.path())) entries.push_back(e.path().filename());
    EXPECT_EQ(entries, std::vector<std::string>{"taken"});

    // A good store over an existing file replaces it whole.
    const std::string path = dir.file("values.xml");
    writeFile(path,
              "old contents that are longer than the new ones will be, by a good margin"
              "......................................................................"
              "......................................................................"
              "......................................................................"
              "......................................................................"
              "......................................................................");
    canvas->storeValues(path);
    kit::XmlSettings doc;
    ASSERT_TRUE(doc.load(path));
    EXPECT_EQ(doc.getNumTags("Widget"), 6);
    EXPECT_EQ(readFile(path).find("old contents"), std::string::npos);
}

// The name mixes leading, trailing and double-quoted text with characters that XML reserves, so it
// must be escaped on writing and must keep its blanks on reading. If either went wrong, the lookup
// by name would miss the widget and the toggle would stay off.
TEST_F(Settings, NamesWithBlanksAndMarkupSurviveTheRoundTrip) {
    auto other = makeCanvas();
    ChangeLog otherLog;
    otherLog.listenTo(*other);
    auto* odd = other->addBelow(
        new gui::Toggle(0, 0, 16, 16, true, "  A <b>&\"odd\" name ", gui::fontSmall));
    auto* blank = other->addBelow(new gui::Toggle(0, 0, 16, 16, true, "", gui::fontSmall));
    const std::string path = dir.file("odd.xml");
    other->storeValues(path);
    // Both toggles are switched off after storing, so finding them on again shows that each entry
    // reached its own widget.
    odd->setValue(false);
    blank->setValue(false);
    other->restoreValues(path);
    EXPECT_TRUE(odd->getValue());
    EXPECT_EQ(otherLog.reports.at(0).widget, odd);
    // The empty name is written as an empty element, which reads back as the empty name.
    EXPECT_TRUE(blank->getValue());
}

}  // namespace
