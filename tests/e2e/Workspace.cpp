/*
 * Builds a data folder for the player to run on: the constructor lays out the folders and links,
 * then the clip methods generate videos into data/video.
 */
#include "Workspace.h"

#include <filesystem>

namespace e2e {

std::string repositoryData() { return FRAMEPAIR_DATA_DIR; }

Workspace::Workspace() {
    namespace fs = std::filesystem;
    // This also makes data/, which must exist before the links below are put in it.
    fs::create_directories(file("data/video"));
    fs::create_directory_symlink(repositoryData() + "/GUI", file("data/GUI"));
    fs::create_symlink(repositoryData() + "/how2.PNG", file("data/how2.PNG"));
}

std::string Workspace::videoPath(const std::string& name) const { return file("data/video/" + name); }

bool Workspace::addBarcodeClip(const std::string& name, int frames, int firstIndex) {
    if (firstIndex == 0) return testsupport::makeBarcodeClip(videoPath(name), frames);
    // A longer clip without its first frames: frame 0 then shows firstIndex.
    const std::string whole = file("whole-" + name);
    // For firstIndex 5 and 30 frames, 35 are made, frames 5 to 34 are kept, and setpts renumbers
    // their times from 0.
    const bool made =
        testsupport::makeBarcodeClip(whole, firstIndex + frames) &&
        testsupport::runFfmpeg("-i " + testsupport::shellQuote(whole) + " -vf \"select=gte(n\\," +
                               std::to_string(firstIndex) +
                               "),setpts=N/30/TB\" -r 30 -c:v libx264 -preset ultrafast -crf 18 "
                               "-pix_fmt yuv420p " + testsupport::shellQuote(videoPath(name)));
    // Runs after a failure too; removing a file that was never made is no error.
    std::filesystem::remove(whole);
    return made;
}

bool Workspace::addSolidClip(const std::string& name, cv::Scalar bgr, int frames) {
    return testsupport::makeSolidClip(videoPath(name), bgr, frames, 320, 180);
}

}  // namespace e2e
