#include "kit/DataPath.h"

#include <dirent.h>

namespace kit {

namespace {
std::string root = "data/";
}

std::string dataRoot() { return root; }

void setDataRoot(const std::string& newRoot) {
    root = newRoot;
    if (!root.empty() && root.back() != '/') root += '/';
}

std::string dataPath(const std::string& relative) {
    if (!relative.empty() && relative.front() == '/') return relative;
    return root + relative;
}

std::vector<std::string> listDirectory(const std::string& relativeFolder) {
    std::vector<std::string> names;
    DIR* dir = opendir(dataPath(relativeFolder).c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!name.empty() && name.front() != '.') names.push_back(name);
    }
    closedir(dir);
    return names;
}

}  // namespace kit
