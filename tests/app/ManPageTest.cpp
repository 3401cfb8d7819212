// The manual page the build writes holds the same options, keys and controls
// as --help, and groff reads it without a warning.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/Controls.h"
#include "app/Options.h"

namespace {

/// What a shell command prints on its standard output and error.
std::string outputOf(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return "cannot run: " + command;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::vector<std::string> trimmedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t first = line.find_first_not_of(' ');
        lines.push_back(first == std::string::npos ? "" : line.substr(first));
    }
    return lines;
}

const std::string page = std::string("'") + FRAMEPAIR_MANPAGE + "'";

TEST(ManPage, GroffReadsItWithoutWarnings) { EXPECT_EQ(outputOf("groff -man -ww -z " + page), ""); }

TEST(ManPage, ShowsEveryOptionKeyAndControlWithWhatItDoes) {
    // Plain text, lines long enough that no row is wrapped.
    const std::vector<std::string> lines =
        trimmedLines(outputOf("groff -man -Tascii -P-cbou -rLL=300n " + page));
    ASSERT_GT(lines.size(), 20u) << "the page did not render";
    for (const auto* rows :
         {&framepair::optionHelp(), &framepair::keyHelp(), &framepair::controlHelp()}) {
        for (const framepair::ControlHelp& row : *rows) {
            // A short tag shares its line with the text; a long one has a line of its own.
            bool shown = false;
            for (size_t i = 0; i + 1 < lines.size(); ++i) {
                const std::string& line = lines[i];
                const bool oneLine =
                    line.rfind(row.control + " ", 0) == 0 &&
                    trimmedLines(line.substr(row.control.size())).front() == row.action;
                shown |= oneLine || (line == row.control && lines[i + 1] == row.action);
            }
            EXPECT_TRUE(shown) << "no \"" << row.control << "\" followed by \"" << row.action
                               << "\"";
        }
    }
}

}  // namespace
