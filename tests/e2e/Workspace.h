#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "Clips.h"

namespace e2e {

/// A working directory with a data folder laid out the way framepair expects
/// one: data/video/ for the clips, and the interface files of the repository's
/// data/ linked in (the player is pointed at it with FRAMEPAIR_DATA).
/// Deleted with the object.
class Workspace {
public:
    Workspace();

    const std::string& path() const { return folder_.path(); }
    std::string file(const std::string& name) const { return folder_.file(name); }
    std::string videoPath(const std::string& name) const;

    /// A 320 x 180, 30 fps clip whose frame i shows the barcode of i + firstIndex.
    bool addBarcodeClip(const std::string& name, int frames, int firstIndex = 0);
    /// A 320 x 180, 30 fps clip of one colour (BGR).
    bool addSolidClip(const std::string& name, cv::Scalar bgr, int frames);

private:
    testsupport::TempDir folder_;
};

/// The repository's data/ folder (interface font, play picture, help picture).
std::string repositoryData();

}  // namespace e2e
