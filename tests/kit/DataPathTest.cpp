/*
 * Checks how names resolve against the data root, how folders are listed, how the root is chosen
 * and how unusable files are reported. The root is shared by the whole process, so the tests that
 * change it set it back to the program's data folder at their end.
 */
#include "kit/DataPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Clips.h"

namespace {

TEST(DataPath, RelativeNamesResolveInTheDataFolder) {
    // Given without a trailing slash, yet the joined path below has one; an absolute name ignores
    // the root.
    kit::setDataRoot("somewhere");
    EXPECT_EQ(kit::dataPath("GUI/play.png"), "somewhere/GUI/play.png");
    EXPECT_EQ(kit::dataPath("/abs/file.png"), "/abs/file.png");
    kit::setDataRoot(FRAMEPAIR_DATA_DIR);
}

TEST(DataPath, ListingShowsVisibleEntriesOfEveryKind) {
    // mkdtemp writes the generated name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/kit-list-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    kit::setDataRoot(dir);
    ASSERT_EQ(mkdir((dir + "/video").c_str(), 0700), 0);
    // Each temporary stream creates an empty file and closes it at the end of the statement.
    std::ofstream(dir + "/video/b.mp4");
    std::ofstream(dir + "/video/a.txt");
    std::ofstream(dir + "/video/.keep");
    ASSERT_EQ(mkdir((dir + "/video/folder").c_str(), 0700), 0);

    std::vector<std::string> names = kit::listDirectory("video");
    // Sorted so that the check does not depend on the order in which the folder is read. The
    // hidden .keep must be missing, while the subfolder counts as an entry.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.mp4", "folder"}));
    EXPECT_TRUE(kit::listDirectory("absent").empty());

    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    kit::setDataRoot(FRAMEPAIR_DATA_DIR);
}

// The data folder: the folder the override names, else the first of the
// folders beside the program that exists, else the last of them; always
// absolute and ending in '/'.
TEST(DataPath, DataRootIsTheOverrideOrTheFirstFolderBesideTheProgramThatExists) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    ASSERT_TRUE(fs::create_directory(dir.file("a")));
    ASSERT_TRUE(fs::create_directory(dir.file("b")));
    // The folder none is only named, not created; the cases use it wherever an absent folder is
    // needed.
    const std::string a = dir.file("a"), b = dir.file("b"), none = dir.file("none");
    const std::string cwd = fs::current_path().string();
    // executableFolder() is "/x/y/": the folder above it is "/x/".
    const std::string programParent =
        fs::path(kit::executableFolder()).parent_path().parent_path().string() + "/";

    // A null overrideFolder stands for no override at all, which the cases tell apart from an
    // empty one.
    struct Case {
        const char* what;
        const char* overrideFolder;
        std::vector<std::string> besideExecutable;
        std::string expected;
    };
    // Listing b before a shows that the order given decides: with none absent, b is chosen
    // although a exists too.
    const Case cases[] = {
        {"the override wins, even if absent", none.c_str(), {a, b}, none + "/"},
        {"a relative override is taken from the working folder", "rel/x", {a}, cwd + "/rel/x/"},
        {"an empty override counts as none", "", {a}, a + "/"},
        {"no override: the first that exists", nullptr, {none, b, a}, b + "/"},
        {"none exists: the last, for the messages", nullptr, {a + "/x", none}, none + "/"},
        {"relative to the executable's folder", nullptr, {".."}, programParent},
    };
    // The description is printed on failure, since the loop gives all cases the same source line.
    for (const Case& c : cases)
        EXPECT_EQ(kit::findDataRoot(c.overrideFolder, c.besideExecutable), c.expected) << c.what;

    // Both sides are made canonical so that a symbolic link or a trailing slash makes no
    // difference.
    EXPECT_EQ(fs::canonical(kit::executableFolder()), fs::canonical(KIT_TESTS_FOLDER));
}

// A file that many widgets load is named once, by its full path.
TEST(DataPath, AnUnusableFileIsReportedOnceByItsFullPath) {
    // The expected text starts from the working folder, which completes the relative names passed
    // below.
    const std::string cwd = std::filesystem::current_path().string();
    testing::internal::CaptureStdout();
    for (int use = 0; use < 3; ++use)
        kit::reportUnusableFile("cannot load font", "report-once/font.ttf");
    // The same file with a different ending is a new message, so the five calls give three lines:
    // one for the three equal calls, one for this and one for the other file.
    kit::reportUnusableFile("cannot load font", "report-once/font.ttf", " at 8 points");
    kit::reportUnusableFile("cannot load font", "report-once/other.ttf");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "cannot load font \"" + cwd +
                                                          "/report-once/font.ttf\"\n"
                                                          "cannot load font \"" +
                                                          cwd +
                                                          "/report-once/font.ttf\" at 8 points\n"
                                                          "cannot load font \"" +
                                                          cwd + "/report-once/other.ttf\"\n");
}

}  // namespace
