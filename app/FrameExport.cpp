/*
 * Formats three frame positions as text and puts them on disk. Failures after the temporary file
 * is opened remove it again, and error is set only when the result is false.
 */
#include "app/FrameExport.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace framepair {

std::string frameNumbersText(float video1, float video2, float mainPosition) {
    std::ostringstream text;
    text << "Video 1\t-\tVideo 2\t-\tMain " << "\n";
    text << video1 << " -  " << video2 << " - " << mainPosition << "\n";
    return text.str();
}

bool writeFrameNumbers(const std::string& path, float video1, float video2, float mainPosition,
                       std::string& error) {
    // The process id keeps two running instances from writing to one temporary file.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::out | std::ios::trunc);
        if (!out) {
            error = std::strerror(errno);
            return false;
        }
        out << frameNumbersText(video1, video2, mainPosition);
        // Pushes the buffered text out now, so that a full disk shows in the stream's state before
        // the rename.
        out.flush();
        if (!out) {
            error = "write failed";
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace framepair
