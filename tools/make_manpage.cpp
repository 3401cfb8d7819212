// Writes the manual page framepair.1 from the program's own tables: the usage
// lines and options that --help prints, the keys and the on-screen controls.
//   make_manpage VERSION OUTPUT.1
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Controls.h"
#include "app/Options.h"

namespace {

using framepair::ControlHelp;

/// A text as roff prints it literally: backslashes and minus signs escaped, and
/// a line that would start with a control character made an ordinary one.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out = "\\&" + out;
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

/// One tagged paragraph per row: the control in bold, what it does below.
void writeRows(std::ostream& out, const std::vector<ControlHelp>& rows) {
    for (const ControlHelp& row : rows)
        out << ".TP\n.B " << roff(row.control) << "\n" << roff(row.action) << "\n";
}

void writePage(std::ostream& out, const std::string& version) {
    // The usage text: the usage lines, a blank line, the prose about videos,
    // then the option lines (taken from the option table itself).
    const std::vector<std::string> usage = lines(framepair::usageText());
    size_t i = 0;
    std::vector<std::string> synopsis, prose;
    for (; i < usage.size() && !usage[i].empty(); ++i) {
        std::string form = trimmed(usage[i]);
        if (form.rfind("usage:", 0) == 0) form = trimmed(form.substr(6));
        synopsis.push_back(form);
    }
    for (++i; i < usage.size() && usage[i].rfind("  ", 0) != 0; ++i) prose.push_back(usage[i]);

    out << ".TH FRAMEPAIR 1 \"\" \"framepair " << roff(version) << "\" \"User Commands\"\n";
    out << ".SH NAME\nframepair \\- compare two videos frame by frame, side by side\n";
    out << ".SH SYNOPSIS\n";
    for (size_t n = 0; n < synopsis.size(); ++n) {
        if (n > 0) out << ".br\n";
        const std::string& form = synopsis[n];
        const size_t space = form.find(' ');
        out << ".B " << roff(form.substr(0, space)) << "\n";
        if (space != std::string::npos) out << roff(form.substr(space + 1)) << "\n";
    }
    out << ".SH DESCRIPTION\n" << roff(framepair::purposeText()) << "\n.PP\n";
    for (const std::string& line : prose) out << roff(line) << "\n";
    out << ".SH OPTIONS\n";
    writeRows(out, framepair::optionHelp());
    out << ".SH KEYS\n";
    writeRows(out, framepair::keyHelp());
    out << ".SH CONTROLS\n";
    writeRows(out, framepair::controlHelp());
    out << ".SH FILES\n"
           ".TP\n.I frames.txt\n"
           "written by EXPORT FRAME in the working folder\n"
           ".TP\n.I PREFIX/share/framepair/\n"
           "the data folder of the installed program: the interface font "
           "GUI/DejaVuSans\\-Bold.ttf, "
           "the play picture GUI/play.png, the help picture how2.PNG and video/\n"
           ".SH ENVIRONMENT\n"
           ".TP\n.B FRAMEPAIR_DATA\n"
           "a data folder to use instead of the program's own\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_manpage VERSION OUTPUT.1" << std::endl;
        return 2;
    }
    std::ofstream out(argv[2], std::ios::trunc);
    writePage(out, argv[1]);
    out.close();
    if (!out) {
        std::cerr << "make_manpage: cannot write " << argv[2] << std::endl;
        return 1;
    }
    return 0;
}
