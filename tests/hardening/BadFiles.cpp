/*
 * Produces clips and broken files for the tests by encoding them with ffmpeg or by damaging the
 * bytes of an encoded file. Each function in files passes a file name and a recipe to cached,
 * directly or through barcode, and the recipe runs only when no file of that name is kept yet. The
 * name is therefore what tells files apart, and two recipes must never share one. A recipe reports
 * failure by returning false, so every step has to pass its failure on.
 */
#include "BadFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "Clips.h"

namespace hardening {

namespace {

// The 4:2:0 pixel format stores colour at half the width and height, so libx264 takes only even
// sizes with it. That is why the 321 x 181 and 1 x 1 clips use the other string.
const char* const x264 = "-c:v libx264 -preset ultrafast -crf 18 -pix_fmt yuv420p";
// 4:4:4 allows any width and height, down to one pixel.
const char* const x264AnySize = "-c:v libx264 -preset ultrafast -crf 18 -pix_fmt yuv444p";

/// Makes a file in the clip folder unless an earlier test program did.
std::string cached(const std::string& name, const std::function<bool(const std::string&)>& make) {
    return testsupport::keptFile(FRAMEPAIR_CLIP_CACHE, name, "", make);
}

/// The first `share` of a file's bytes.
bool cutShort(const std::string& from, const std::string& to, double share) {
    const std::string bytes = readWhole(from);
    // An empty source means there is nothing to cut; failing here keeps an empty file from passing
    // as a truncated one.
    if (bytes.empty()) return false;
    // The product is rounded down: a share of 0.55 of 1001 bytes keeps 550.
    return writeWhole(
        to, bytes.substr(0, static_cast<size_t>(static_cast<double>(bytes.size()) * share)));
}

std::string barcode(const std::string& name, int frames, int width, int height,
                    const std::string& encoder = x264) {
    // The lambda refers to the parameters by reference, so it may run only during this call and
    // must not be stored.
    return cached(name, [&](const std::string& path) {
        return testsupport::makeBarcodeClip(path, frames, width, height, 30, encoder);
    });
}

}  // namespace

// An empty file and an unreadable one both give "", so callers cannot tell them apart.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool writeWhole(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing first brings buffered write errors into the stream's state; otherwise they would
    // surface only in the destructor, after the result was returned.
    out.flush();
    return static_cast<bool>(out);
}

namespace files {

std::string goodClip() { return barcode("good.mp4", 60, 320, 180); }

std::string zeroBytes() {
    return cached("zero-bytes.mp4", [](const std::string& path) { return writeWhole(path, ""); });
}

std::string textNamedMp4() {
    return cached("text.mp4", [](const std::string& path) {
        return writeWhole(path, "These are the minutes of the meeting, not a video.\n");
    });
}

std::string truncatedMp4() {
    return cached("truncated.mp4", [](const std::string& path) {
        // The complete clip goes under a side name and only its first 55 % reaches path. The
        // faststart flag moves the index to the front, so it survives the cut and still lists all
        // 90 frames, though the data of the later ones is gone.
        const std::string whole = path + ".whole.mp4";
        const bool made =
            testsupport::makeBarcodeClip(whole, 90, 320, 180, 30,
                                         std::string(x264) + " -movflags +faststart") &&
            cutShort(whole, path, 0.55);
        // The side file is removed whether or not encoding and cutting succeeded.
        std::remove(whole.c_str());
        return made;
    });
}

std::string truncatedMkv() {
    return cached("truncated.mkv", [](const std::string& path) {
        const std::string whole = path + ".whole.mkv";
        // Matroska stores frames in clusters that can be read from the front, so this clip needs
        // no flag to stay readable up to the cut.
        const bool made = testsupport::makeBarcodeClip(whole, 90, 320, 180, 30, x264) &&
                          cutShort(whole, path, 0.55);
        std::remove(whole.c_str());
        return made;
    });
}

std::string audioOnly() {
    return cached("audio-only.mp4", [](const std::string& path) {
        // The format is named outright, so it does not depend on the extension of path.
        return testsupport::runFfmpeg("-f lavfi -i sine=frequency=440:duration=1 -c:a aac -f mp4 " +
                                      testsupport::shellQuote(path));
    });
}

std::string wideClip() { return barcode("wide.mp4", 30, 1600, 120); }
std::string tallClip() { return barcode("tall.mp4", 30, 90, 900); }
std::string onePixelClip() { return barcode("one-pixel.mp4", 10, 1, 1, x264AnySize); }
std::string cinemaClip() { return barcode("cinema.mp4", 4, 4096, 2160); }
std::string oddSizeClip() { return barcode("odd-size.mp4", 30, 321, 181, x264AnySize); }
std::string oneFrameClip() { return barcode("one-frame.mp4", 1, 320, 180); }
std::string noCountMkv() { return barcode("no-count.mkv", 60, 320, 180); }
std::string noCountTs() {
    // The ultrafast preset turns B-frames off, hence superfast with -bf 3 here; frames are then
    // stored in another order than they are shown.
    return barcode("no-count.ts", 60, 320, 180,
                   "-c:v libx264 -preset superfast -bf 3 -g 30 -crf 18");
}
std::string noCountWebm() {
    return barcode("no-count.webm", 60, 320, 180,
                   "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 30");
}
std::string bulkyClip() {
    return barcode("bulky.mp4", 120, 320, 180,
                   "-c:v libx264 -preset ultrafast -qp 0 -g 1 -pix_fmt yuv444p");
}
std::string rawStream() {
    return barcode("raw.h264", 60, 320, 180, std::string(x264) + " -f h264");
}

std::string wrongCountAvi() {
    return cached("wrong-count.avi", [](const std::string& path) {
        const std::string right = path + ".right.avi";
        if (!testsupport::makeBarcodeClip(right, 60, 320, 180, 30, "-c:v mjpeg -q:v 3"))
            return false;
        std::string bytes = readWhole(right);
        // The bytes are already in memory, so the correct file can go before they are patched.
        std::remove(right.c_str());
        // The main header's total frame count is the fifth 32-bit word after "avih"
        // and its size word; the stream header's length is the ninth after "strh".
        const auto patch = [&bytes](const char* tag, size_t wordsAfter, uint32_t value) {
            const size_t at = bytes.find(tag);
            if (at == std::string::npos) return false;
            // The 8 skips the tag and its size word. For "avih" the field lies 8 + 4 * 4 = 24
            // bytes after the tag's start, for "strh" 8 + 4 * 8 = 40.
            const size_t offset = at + 8 + 4 * wordsAfter;
            // AVI numbers are little-endian, so the lowest byte goes first: 6000 is 0x1770 and
            // becomes 70 17 00 00.
            for (int i = 0; i < 4; ++i)
                bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
            return true;
        };
        // Both counts must agree on the false number. If either tag is missing, the chain stops
        // before writing and the recipe fails.
        return patch("avih", 4, 6000) && patch("strh", 8, 6000) && writeWhole(path, bytes);
    });
}

}  // namespace files

}  // namespace hardening
