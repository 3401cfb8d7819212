/*
 * Writes settings as XML, reads them back and checks how bad input and failed saves end. A tag is
 * added, entered with pushTag, filled with setValue and left with popTag; values are read and
 * written inside the tag entered last. Files live in a temporary folder set as the data root, so
 * names passed to load and save are relative to it.
 */
#include "kit/XmlSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "kit/DataPath.h"

namespace {

class XmlSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kit-xml-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        kit::setDataRoot(dir);
    }
    void TearDown() override {
        // Gives the owner full rights first, since rm can only delete entries from a folder it may
        // write to.
        chmod(dir.c_str(), 0700);
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        kit::setDataRoot(FRAMEPAIR_DATA_DIR);
    }
    // Returns the raw text, bypassing the class under test; a file that cannot be opened gives an
    // empty string.
    std::string read(const std::string& name) {
        std::ifstream in(dir + "/" + name);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string dir;
};

TEST_F(XmlSettingsTest, SequenceOfTopLevelElementsRoundTrips) {
    kit::XmlSettings out;
    EXPECT_EQ(out.addTag("Widget"), 0);
    ASSERT_TRUE(out.pushTag("Widget", 0));
    out.setValue("Kind", 4);
    out.setValue("Name", std::string("TIME: "));
    out.setValue("Value", 42.0);
    out.popTag();
    // The index counts tags of the same name, so the second Widget is 1, and that number is what
    // pushTag needs to enter it.
    EXPECT_EQ(out.addTag("Widget"), 1);
    ASSERT_TRUE(out.pushTag("Widget", 1));
    out.setValue("Kind", 20);
    out.setValue("Name", std::string("PLAY_MAIN_BT"));
    out.setValue("Value", 1);
    out.popTag();
    ASSERT_TRUE(out.save("settings.xml"));

    const std::string text = read("settings.xml");
    // A double is written with nine decimals.
    EXPECT_NE(text.find("<Value>42.000000000</Value>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<Widget>"), 0u) << "no enclosing root element:\n" << text;

    kit::XmlSettings in;
    ASSERT_TRUE(in.load("settings.xml"));
    ASSERT_EQ(in.getNumTags("Widget"), 2);
    ASSERT_TRUE(in.pushTag("Widget", 0));
    // The defaults differ from the stored values, so a value that was not found cannot pass for
    // one that was.
    EXPECT_EQ(in.getValue("Kind", -1), 4);
    EXPECT_EQ(in.getValue("Name", std::string("NULL")), "TIME: ");
    EXPECT_DOUBLE_EQ(in.getValue("Value", 0.0), 42.0);
    in.popTag();
    ASSERT_TRUE(in.pushTag("Widget", 1));
    EXPECT_EQ(in.getValue("Name", std::string("NULL")), "PLAY_MAIN_BT");
    EXPECT_EQ(in.getValue("Value", 0), 1);
    in.popTag();
    EXPECT_FALSE(in.pushTag("Widget", 2));
}

TEST_F(XmlSettingsTest, MissingOrUnparsableValuesGiveTheDefault) {
    std::ofstream(dir + "/odd.xml") << "<Widget><Value>abc</Value></Widget>";
    kit::XmlSettings in;
    ASSERT_TRUE(in.load("odd.xml"));
    ASSERT_TRUE(in.pushTag("Widget"));
    EXPECT_EQ(in.getValue("Name", std::string("NULL")), "NULL");
    // The element exists but "abc" is no number, so the caller's default comes back, just as for
    // an absent element.
    EXPECT_EQ(in.getValue("Value", 7), 7);
    EXPECT_DOUBLE_EQ(in.getValue("Value", 2.5), 2.5);
    EXPECT_DOUBLE_EQ(in.getValue("Missing", 2.5), 2.5);
}

TEST_F(XmlSettingsTest, BadFilesLoadAsAnEmptyDocument) {
    std::ofstream(dir + "/empty.xml");
    std::ofstream(dir + "/truncated.xml") << "<Widget><Kind>4</Kind><Na";
    std::ofstream(dir + "/text.xml") << "just some words";
    for (const char* name : {"missing.xml", "empty.xml", "truncated.xml", "text.xml"}) {
        kit::XmlSettings in;
        EXPECT_FALSE(in.load(name)) << name;
        // The truncated file has a complete Kind before the break, yet no part of its Widget may
        // remain after the failed load.
        EXPECT_EQ(in.getNumTags("Widget"), 0) << name;
    }
}

TEST_F(XmlSettingsTest, AFailedSaveLeavesNoFileBehind) {
    kit::XmlSettings out;
    out.addTag("Widget");
    EXPECT_FALSE(out.save("no-such-folder/settings.xml"));

    ASSERT_EQ(mkdir((dir + "/settings.xml").c_str(), 0700), 0);  // a folder in the way
    EXPECT_FALSE(out.save("settings.xml"));

    // Mode 0500 lets the owner list and enter the folder but not create files in it.
    if (geteuid() != 0) {  // root writes anywhere
        ASSERT_EQ(mkdir((dir + "/locked").c_str(), 0500), 0);
        EXPECT_FALSE(out.save("locked/settings.xml"));
    }
    std::string listing;
    for (const std::string& name : kit::listDirectory(".")) listing += name + " ";
    // Looks for leftover names containing "tmp" in the data root after the failed saves.
    EXPECT_EQ(listing.find("tmp"), std::string::npos) << listing;
}

}  // namespace
