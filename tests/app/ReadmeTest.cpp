// The README shows the same keys and controls as --help and the help picture.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Controls.h"
#include "app/Options.h"
#include "app/Speeds.h"

namespace {

std::string readme() {
    std::ifstream in(FRAMEPAIR_README);
    EXPECT_TRUE(in) << FRAMEPAIR_README;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

/// The cells of a table row "| a | b |", a bar written "\|" read as part of its cell.
std::vector<std::string> cellsOf(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (row[i] == '|') {
            cells.push_back(trimmed(cell));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return cells;
}

/// The rows under the table whose header line is `header` (past its |---| line), up to
/// the first line that is not a row. Empty when the README has no such table.
std::vector<framepair::ControlHelp> tableUnder(const std::string& text, const std::string& header) {
    std::vector<framepair::ControlHelp> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && line != header) {
    }
    if (!in || !std::getline(in, line)) return rows;  // no table, or the |---| line
    while (std::getline(in, line) && line.rfind("|", 0) == 0) {
        const std::vector<std::string> cells = cellsOf(line);
        rows.push_back({cells.size() > 0 ? cells[0] : "", cells.size() > 1 ? cells[1] : ""});
        if (cells.size() != 2) rows.back().action += " (not two cells: " + line + ")";
    }
    return rows;
}

bool contains(const std::vector<framepair::ControlHelp>& table, const framepair::ControlHelp& row) {
    for (const auto& known : table)
        if (known.control == row.control && known.action == row.action) return true;
    return false;
}

TEST(Readme, ListsEveryKeyAndControlOfTheProgramsTable) {
    const std::string readme = ::readme();
    for (const auto* rows : {&framepair::keyHelp(), &framepair::controlHelp()})
        for (const auto& row : *rows)
            EXPECT_NE(readme.find("| " + row.control + " | " + row.action + " |"),
                      std::string::npos)
                << "README lacks the row: " << row.control << " | " << row.action;
}

// A row of the README's tables that the program's table lacks is stale (a key renamed
// or gone); the keys and controls tables hold exactly the program's rows, the options
// table only options the program has.
TEST(Readme, HasNoRowTheProgramsTableLacks) {
    struct Case {
        const char* header;
        const std::vector<framepair::ControlHelp>& program;
        bool everyRow;  // whether the README must show all of the program's rows
    };
    const Case cases[] = {
        {"| key | what it does |", framepair::keyHelp(), true},
        {"| control | what it does |", framepair::controlHelp(), true},
        {"| option | what it does |", framepair::optionHelp(), false},
    };
    const std::string readme = ::readme();
    for (const Case& c : cases) {
        const std::vector<framepair::ControlHelp> rows = tableUnder(readme, c.header);
        EXPECT_FALSE(rows.empty()) << "README has no table headed " << c.header;
        for (const auto& row : rows)
            EXPECT_TRUE(contains(c.program, row))
                << "the README's row \"" << row.control << " | " << row.action << "\" (under "
                << c.header << ") is not in the program's table";
        if (c.everyRow) {
            EXPECT_EQ(rows.size(), c.program.size())
                << "the README's table " << c.header << " repeats or lacks rows";
        }
    }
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
