#pragma once
#include <string>
#include <vector>

namespace kit {

/// The data folder that relative resource names are resolved in ("data/").
std::string dataRoot();
void setDataRoot(const std::string& root);
/// dataRoot() + relative, unless relative is already absolute.
std::string dataPath(const std::string& relative);

/// The folder of the running executable, absolute ("" when it cannot be told).
std::string executableFolder();

/// Where a program's own files are, whatever folder it is started from: the
/// folder `overrideFolder` names when it is given (not null, not empty);
/// otherwise the first of `besideExecutable` (folders relative to the
/// executable's folder, say "data" in a build tree and "../share/NAME" once
/// installed) that exists; otherwise the last of them, so that messages name
/// where the files were looked for. Absolute, ending in '/'.
std::string findDataRoot(const char* overrideFolder,
                         const std::vector<std::string>& besideExecutable);

/// Prints `what "FULL PATH"` and `detail` as one line the first time that line
/// comes up: a data file that many widgets load is reported once, not on every use.
void reportUnusableFile(const std::string& what, const std::string& path,
                        const std::string& detail = "");

/// The visible entries (names not starting with '.') of a folder in the data
/// folder, in the order the operating system gives them; empty when the folder
/// cannot be read.
std::vector<std::string> listDirectory(const std::string& relativeFolder);

}  // namespace kit
