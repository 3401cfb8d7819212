#pragma once

#include <string>

#include "Clips.h"

namespace hardening {

/// A working folder laid out as the program expects one: data/video/ (empty),
/// and data/GUI/ and data/how2.PNG holding copies of the program's own interface
/// files, so a test may remove or spoil them (the program is pointed at this
/// data/ with FRAMEPAIR_DATA). Deleted with the object.
class Workspace {
public:
    Workspace();

    const std::string& path() const { return folder_.path(); }
    std::string file(const std::string& relative) const { return folder_.file(relative); }

    /// Puts a file into data/video/ under that name (a link to it).
    void addVideo(const std::string& name, const std::string& source) const;
    /// Lets every user into the folder (for a program run without root's powers).
    void openToAll() const;

private:
    testsupport::TempDir folder_;
};

/// The program's own data folder (interface font, play and help pictures).
std::string programData();

/// Whether a report of AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer is in the text.
bool hasSanitizerReport(const std::string& text);

}  // namespace hardening
