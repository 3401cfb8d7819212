/*
 * Builds a temporary data folder with copies of a few interface files, then fills its video folder
 * with links or generated clips. A failed copy or link throws, while the clip makers return false,
 * so their callers must check the result.
 */
#include "Workspace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

std::string programData() { return FRAMEPAIR_SOURCE_DATA; }

Workspace::Workspace() {
    fs::create_directories(file("data/GUI"));
    fs::create_directories(file("data/video"));
    for (const char* name : {"GUI/DejaVuSans-Bold.ttf", "GUI/play.png", "how2.PNG"})
        fs::copy_file(programData() + "/" + name, file(std::string("data/") + name));
}

std::string Workspace::videoPath(const std::string& name) const {
    return file("data/video/" + name);
}

void Workspace::addVideo(const std::string& name, const std::string& source) const {
    // The link keeps the source text as given: a relative path would resolve from data/video/. A
    // name already present makes this throw.
    if (symlink(source.c_str(), videoPath(name).c_str()) != 0)
        throw std::runtime_error("cannot link " + name);
}

bool Workspace::addBarcodeClip(const std::string& name, int frames, int firstIndex) {
    if (firstIndex == 0) return makeBarcodeClip(videoPath(name), frames);
    // A longer clip without its first frames: frame 0 then shows firstIndex.
    const std::string whole = file("whole-" + name);
    // For 30 frames from index 100, 130 are made, select keeps n >= 100, and setpts restarts their
    // timestamps at zero.
    const bool made = makeBarcodeClip(whole, firstIndex + frames) &&
                      runFfmpeg("-i " + shellQuote(whole) + " -vf \"select=gte(n\\," +
                                std::to_string(firstIndex) +
                                "),setpts=N/30/TB\" -r 30 -c:v libx264 -preset ultrafast -crf 18 "
                                "-pix_fmt yuv420p " +
                                shellQuote(videoPath(name)));
    fs::remove(whole);
    return made;
}

bool Workspace::addSolidClip(const std::string& name, cv::Scalar bgr, int frames) {
    return makeSolidClip(videoPath(name), bgr, frames, 320, 180);
}

// mkdtemp creates the folder for its owner only.
void Workspace::openToAll() const { chmod(path().c_str(), 0777); }

}  // namespace testsupport
