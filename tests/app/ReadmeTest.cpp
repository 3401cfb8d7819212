// The README shows the same keys and controls as --help and the help picture.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/Controls.h"

namespace {

TEST(Readme, ListsEveryKeyAndControlOfTheProgramsTable) {
    std::ifstream in(FRAMEPAIR_README);
    ASSERT_TRUE(in) << FRAMEPAIR_README;
    std::stringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    for (const auto* rows : {&framepair::keyHelp(), &framepair::controlHelp()})
        for (const auto& row : *rows)
            EXPECT_NE(readme.find("| " + row.control + " | " + row.action + " |"), std::string::npos)
                << "README lacks the row: " << row.control << " | " << row.action;
}

}  // namespace
