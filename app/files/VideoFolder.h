#pragma once
#include <string>
#include <vector>

namespace framepair {

/// The folder, inside the data folder, whose first two entries are compared.
inline const std::string videoFolder = "video";

/// The visible entries of data/video/, sorted by name (byte order), so which file
/// becomes video 1 does not depend on the file system.
std::vector<std::string> listVideoFolder();

/// The line printed when the folder holds fewer than two entries.
std::string notEnoughVideosMessage();

}  // namespace framepair
