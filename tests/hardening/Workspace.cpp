/*
 * Builds a throwaway data folder for a test from copies of the program's interface files, with
 * videos linked in rather than copied. Any step that fails while building it throws, so a test
 * does not start on a partial layout.
 */
#include "Workspace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "BadFiles.h"

namespace hardening {

std::string programData() { return FRAMEPAIR_DATA_DIR; }

Workspace::Workspace() {
    // Parents come first, because mkdir creates one level at a time.
    for (const char* folder : {"data", "data/GUI", "data/video"})
        if (mkdir(file(folder).c_str(), 0755) != 0) throw std::runtime_error("cannot lay out the workspace");
    for (const char* name : {"GUI/DejaVuSans-Bold.ttf", "GUI/play.png", "how2.PNG"})
        if (!writeWhole(file(std::string("data/") + name), readWhole(programData() + "/" + name)))
            throw std::runtime_error(std::string("cannot copy ") + name);
}

// The link stores source as given, so a relative one would be resolved from data/video/.
void Workspace::addVideo(const std::string& name, const std::string& source) const {
    if (symlink(source.c_str(), file("data/video/" + name).c_str()) != 0)
        throw std::runtime_error("cannot link " + name);
}

void Workspace::openToAll() const { chmod(path().c_str(), 0777); }

bool hasSanitizerReport(const std::string& text) {
    return text.find("ERROR: AddressSanitizer") != std::string::npos ||
           text.find("ERROR: LeakSanitizer") != std::string::npos ||
           text.find("runtime error:") != std::string::npos;
}

}  // namespace hardening
