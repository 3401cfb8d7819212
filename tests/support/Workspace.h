#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "Clips.h"

namespace testsupport {

/// A working folder laid out as the program expects one: data/video/ (empty),
/// and data/GUI/ and data/how2.PNG holding copies of the program's own interface
/// files, so a test may remove or spoil them (the program is pointed at this
/// data/ with FRAMEPAIR_DATA). Deleted with the object.
class Workspace {
public:
    Workspace();

    const std::string& path() const { return folder_.path(); }
    std::string file(const std::string& relative) const { return folder_.file(relative); }
    std::string videoPath(const std::string& name) const;

    /// Puts a file into data/video/ under that name (a link to it).
    void addVideo(const std::string& name, const std::string& source) const;
    /// A 320 x 180, 30 fps clip in data/video/ whose frame i shows the barcode of i + firstIndex.
    bool addBarcodeClip(const std::string& name, int frames, int firstIndex = 0);
    /// A 320 x 180, 30 fps clip in data/video/ of one colour (BGR).
    bool addSolidClip(const std::string& name, cv::Scalar bgr, int frames);
    /// Lets every user into the folder (for a program run without root's powers).
    void openToAll() const;

private:
    TempDir folder_;
};

/// The program's own data folder (interface font, play and help pictures).
std::string programData();

}  // namespace testsupport
