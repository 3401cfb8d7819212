// The README shows the same keys and controls as --help and the help picture.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/Controls.h"
#include "app/Speeds.h"

namespace {

std::string readme() {
    std::ifstream in(FRAMEPAIR_README);
    EXPECT_TRUE(in) << FRAMEPAIR_README;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Readme, ListsEveryKeyAndControlOfTheProgramsTable) {
    const std::string readme = ::readme();
    for (const auto* rows : {&framepair::keyHelp(), &framepair::controlHelp()})
        for (const auto& row : *rows)
            EXPECT_NE(readme.find("| " + row.control + " | " + row.action + " |"),
                      std::string::npos)
                << "README lacks the row: " << row.control << " | " << row.action;
}

// The README wraps its lines; the sentence is compared with single spaces.
TEST(Readme, DescribesTheSpeedsOfTheProgramsTable) {
    std::string flowing;
    for (char c : readme()) {
        if (c == '\n') c = ' ';
        if (c == ' ' && !flowing.empty() && flowing.back() == ' ') continue;
        flowing += c;
    }
    EXPECT_NE(flowing.find(framepair::speedsText(60)), std::string::npos)
        << "README lacks: " << framepair::speedsText(60);
}

}  // namespace
