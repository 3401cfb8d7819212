#include "kit/DataPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

namespace {

TEST(DataPath, RelativeNamesResolveInTheDataFolder) {
    kit::setDataRoot("somewhere");
    EXPECT_EQ(kit::dataPath("GUI/play.png"), "somewhere/GUI/play.png");
    EXPECT_EQ(kit::dataPath("/abs/file.png"), "/abs/file.png");
    kit::setDataRoot(FRAMEPAIR_DATA_DIR);
}

TEST(DataPath, ListingShowsVisibleEntriesOfEveryKind) {
    char pattern[] = "/tmp/kit-list-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    kit::setDataRoot(dir);
    ASSERT_EQ(mkdir((dir + "/video").c_str(), 0700), 0);
    std::ofstream(dir + "/video/b.mp4");
    std::ofstream(dir + "/video/a.txt");
    std::ofstream(dir + "/video/.keep");
    ASSERT_EQ(mkdir((dir + "/video/folder").c_str(), 0700), 0);

    std::vector<std::string> names = kit::listDirectory("video");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.mp4", "folder"}));
    EXPECT_TRUE(kit::listDirectory("absent").empty());

    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    kit::setDataRoot(FRAMEPAIR_DATA_DIR);
}

}  // namespace
