/*
 * Resolves resource names against one process-wide root, lists folders below it and reports
 * unusable files. findDataRoot only computes a folder; dataPath and listDirectory use it once it
 * is passed to setDataRoot.
 */
#include "kit/DataPath.h"

#include <dirent.h>

#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>

namespace kit {

namespace fs = std::filesystem;

namespace {
std::string root = "data/";

/// An absolute, tidy form of a path (no "." or ".." parts).
std::string fullPath(const fs::path& path) {
    std::error_code error;
    const fs::path full = fs::absolute(path, error);
    // The tidying is textual and follows no links; if absolute() fails, a relative path stays
    // relative.
    return (error ? path : full).lexically_normal().string();
}

/// The same for a folder, ending in '/'.
std::string absoluteFolder(const fs::path& folder) {
    std::string text = fullPath(folder);
    if (!text.empty() && text.back() != '/') text += '/';
    return text;
}
}  // namespace

std::string dataRoot() { return root; }

void setDataRoot(const std::string& newRoot) {
    root = newRoot;
    // An empty root stays empty, so names resolve in the working directory rather than under "/".
    if (!root.empty() && root.back() != '/') root += '/';
}

std::string dataPath(const std::string& relative) {
    if (!relative.empty() && relative.front() == '/') return relative;
    return root + relative;
}

std::string executableFolder() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) return "";
    return absoluteFolder(executable.parent_path());
}

std::string findDataRoot(const char* overrideFolder,
                         const std::vector<std::string>& besideExecutable) {
    if (overrideFolder && *overrideFolder) return absoluteFolder(overrideFolder);
    // If this is empty, the candidates resolve against the working directory.
    const fs::path base = executableFolder();
    std::string chosen;
    for (const std::string& candidate : besideExecutable) {
        // With base "/opt/app/bin/", "../share/x" gives "/opt/app/share/x/".
        chosen = absoluteFolder(base / candidate);
        // Messages then name the real folder, not a link to it (build/data).
        std::error_code error;
        const fs::path real = fs::canonical(chosen, error);
        // canonical() fails for a missing path, and the directory test rejects a plain file;
        // either way the next candidate is tried.
        if (!error && fs::is_directory(real, error)) return absoluteFolder(real);
    }
    // An empty candidate list gives "".
    return chosen;
}

void reportUnusableFile(const std::string& what, const std::string& path,
                        const std::string& detail) {
    static std::mutex reportedMutex;
    static std::set<std::string> reported;
    // The detail is part of the key, so one file with two different details prints twice.
    const std::string line = what + " \"" + fullPath(path) + "\"" + detail;
    // Held while printing too, so reports from several threads do not mix.
    std::lock_guard<std::mutex> lock(reportedMutex);
    if (reported.insert(line).second) std::cout << line << std::endl;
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
