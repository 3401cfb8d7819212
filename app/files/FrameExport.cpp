#include "app/files/FrameExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace framepair {

namespace {

std::string lastError() { return std::strerror(errno); }

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

enum class Replaced { whole, failed, notPossible };

// Writes the text to a new file beside `target` and renames it over `target`,
// so no one ever sees it half written. The new file takes the mode and group
// of the file it replaces, when there is one. `failed` when the text could not
// be written; `notPossible` when the new file could not be made, given the old
// one's mode and group or put in its place. The target is untouched unless whole.
Replaced replaceWhole(const std::string& target, const std::string& text,
                      const struct stat* replaced, std::string& error) {
    const std::string temporary = target + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = lastError();
        return Replaced::notPossible;
    }
    Replaced outcome = Replaced::whole;
    if (!writeAll(fd, text)) {
        error = lastError();
        outcome = Replaced::failed;
    } else if (replaced && (::fchmod(fd, replaced->st_mode & 07777) != 0 ||
                            ::fchown(fd, static_cast<uid_t>(-1), replaced->st_gid) != 0)) {
        error = lastError();
        outcome = Replaced::notPossible;
    }
    if (::close(fd) != 0 && outcome == Replaced::whole) {
        error = lastError();
        outcome = Replaced::failed;
    }
    if (outcome == Replaced::whole && std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = lastError();
        outcome = Replaced::notPossible;
    }
    if (outcome != Replaced::whole) std::remove(temporary.c_str());
    return outcome;
}

// Empties the file and writes the text into it: the file keeps everything the
// user set on it (owner, mode, other names). A file that is not a plain file
// (a pipe without a reader, say) is not waited for.
bool writeInPlace(const std::string& path, const std::string& text, std::string& error) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = lastError();
        return false;
    }
    bool done = writeAll(fd, text);
    if (!done) error = lastError();
    if (::close(fd) != 0 && done) {
        error = lastError();
        done = false;
    }
    return done;
}

// Whether the file may be written: the system says so and the file is not
// write-protected. The second test is needed for the superuser, whom the
// system lets write any file, as it lets them run only files with an
// execute bit.
bool mayWrite(const std::string& path, const struct stat& file) {
    if ((file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        errno = EACCES;
        return false;
    }
    return ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

std::string frameNumbersText(float video1, float video2, float mainPosition) {
    std::ostringstream text;
    text << "Video 1\t-\tVideo 2\t-\tMain "
         << "\n";
    text << video1 << " -  " << video2 << " - " << mainPosition << "\n";
    return text.str();
}

bool writeFrameNumbers(const std::string& path, float video1, float video2, float mainPosition,
                       std::string& error) {
    const std::string text = frameNumbersText(video1, video2, mainPosition);
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
        if (errno != ENOENT) {
            error = lastError();
            return false;
        }
        return replaceWhole(path, text, nullptr, error) == Replaced::whole;  // a new file
    }

    // A symbolic link is followed: the file it names is the one written.
    std::string target = path;
    if (S_ISLNK(entry.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        // A link to nothing yet: writing through it makes the file it names.
        if (!resolved) return writeInPlace(path, text, error);
        target = resolved;
        std::free(resolved);
    }
    struct stat file {};
    if (::stat(target.c_str(), &file) != 0) {
        error = lastError();
        return false;
    }
    if (S_ISDIR(file.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    if (!mayWrite(target, file)) {
        error = lastError();
        return false;
    }
    // Replacing a file whole is safe from a crash half-way, but it would give a
    // file of someone else the user's name and cut a file with several names
    // loose from the others: only a plain file of the user's own with one name
    // is replaced; any other is written in place, and so is that one where it
    // cannot be replaced (a folder the user may not add to).
    const bool replaceable =
        S_ISREG(file.st_mode) && file.st_uid == ::geteuid() && file.st_nlink == 1;
    if (replaceable) {
        const Replaced outcome = replaceWhole(target, text, &file, error);
        if (outcome != Replaced::notPossible) return outcome == Replaced::whole;
    }
    return writeInPlace(target, text, error);
}

}  // namespace framepair
