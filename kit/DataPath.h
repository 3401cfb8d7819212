#pragma once
#include <string>
#include <vector>

namespace kit {

/// The data folder that relative resource names are resolved in ("data/").
std::string dataRoot();
void setDataRoot(const std::string& root);
/// dataRoot() + relative, unless relative is already absolute.
std::string dataPath(const std::string& relative);

/// The visible entries (names not starting with '.') of a folder in the data
/// folder, in the order the operating system gives them; empty when the folder
/// cannot be read.
std::vector<std::string> listDirectory(const std::string& relativeFolder);

}  // namespace kit
