/*
 * Makes the video clips the tests run on and fetches single pictures back out of clips, with
 * ffmpeg doing the coding as a child process. Barcode and solid clips are drawn here and piped in
 * frame by frame; HDR clips come from ffmpeg's own test source. Clips that are costly to make can
 * be kept in a folder and reused under a name derived from their settings. Failures are reported
 * as false, an empty path or an empty picture, with ffmpeg failures also printed to stderr.
 */
#include "Clips.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

// Clips are made by piping raw BGR frames into ffmpeg, so any encoder, container or
// timestamp option can be given. The only outside text in the command lines is the
// output path, which is quoted; the encoder options are the tests' own literals.

namespace testsupport {
namespace {

// Writes frames to an ffmpeg process; drawFrame(i) gives frame i.
template <typename DrawFrame>
bool pipeFrames(const std::string& path, int frames, int width, int height, double fps,
                const std::string& encoderArgs, DrawFrame drawFrame) {
    // Refused before any process is started, so bad parameters leave no output file behind.
    if (frames <= 0 || width <= 0 || height <= 0 || fps <= 0) {
        std::cerr << "makeClip: bad clip parameters for " << path << "\n";
        return false;
    }
    std::ostringstream command;
    // Every digit of the rate: 30000.0 / 1001 must reach ffmpeg as 29.97002997..., not 29.97.
    command << std::setprecision(17)
            << "ffmpeg -hide_banner -loglevel error -nostdin -y -f rawvideo -pix_fmt bgr24 -s "
            << width << "x" << height << " -r " << fps << " -i - " << encoderArgs << " "
            << shellQuote(path);

    // A failing ffmpeg closes the pipe early: report it rather than die of SIGPIPE.
    auto previous = std::signal(SIGPIPE, SIG_IGN);
    FILE* pipe = popen(command.str().c_str(), "w");
    // Also guards the loop: with no pipe, or after the first short write, no further frame is
    // drawn.
    bool written = pipe != nullptr;
    for (int i = 0; written && i < frames; ++i) {
        cv::Mat frame = drawFrame(i);
        // Writes the pixels as one block, so drawFrame must return a contiguous 3-channel frame of
        // exactly the size named in the command.
        written = std::fwrite(frame.data, 1, frame.total() * 3, pipe) == frame.total() * 3;
    }
    // Closing the pipe is ffmpeg's end of input; pclose then waits until it has finished the file
    // and gives its exit status.
    int status = pipe ? pclose(pipe) : -1;
    // Restored only after pclose, which may still flush buffered bytes into a closed pipe.
    std::signal(SIGPIPE, previous);
    if (!written || status != 0) {
        std::cerr << "makeClip: ffmpeg failed: " << command.str() << "\n";
        return false;
    }
    return true;
}

}  // namespace

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool makeBarcodeClip(const std::string& path, int frames, int width, int height, double fps,
                     const std::string& encoderArgs) {
    // Frames are numbered from 0, so the last index is frames - 1. A larger index would be masked
    // by makeBarcodePicture and repeat an earlier barcode.
    if (frames - 1 > kMaxBarcodeIndex) {
        std::cerr << "makeBarcodeClip: at most " << kMaxBarcodeIndex + 1 << " frames\n";
        return false;
    }
    return pipeFrames(path, frames, width, height, fps, encoderArgs,
                      [&](int i) { return makeBarcodePicture(i, width, height); });
}

std::string keptFile(const std::string& folder, const std::string& name, const std::string& recipe,
                     const std::function<bool(const std::string&)>& make) {
    // The result is ignored because the folder usually exists already; if it cannot be made,
    // making the file fails below. Only the last level of the path is created.
    mkdir(folder.c_str(), 0755);
    // The recipe's hash goes into the name, so changed settings lead to a new file instead of an
    // old clip being reused. With an empty recipe the name alone decides.
    const std::string kept =
        folder + "/" +
        (recipe.empty() ? "" : std::to_string(std::hash<std::string>{}(recipe)) + "-") + name;
    if (access(kept.c_str(), F_OK) == 0) return kept;
    // Made under a name of its own and renamed when whole: test programs run side by side,
    // and a half-made file is never taken for a finished one.
    const std::string partial = folder + "/partial-" + std::to_string(getpid()) + "-" + name;
    // The partial file is in the same folder, so the rename stays within one file system and
    // replaces the target in one step. Its name ends in the wanted name, which keeps the extension
    // ffmpeg picks the container by.
    if (!make(partial) || std::rename(partial.c_str(), kept.c_str()) != 0) {
        std::remove(partial.c_str());
        return "";
    }
    return kept;
}

std::string keptBarcodeClip(const std::string& folder, const std::string& name, int frames,
                            int width, int height, const std::string& encoderArgs, double cutFrom) {
    std::ostringstream recipe;
    // Holds each setting that varies between clips; the rate is fixed at 30 and so left out.
    recipe << encoderArgs << " " << frames << " " << width << "x" << height << " " << cutFrom;
    return keptFile(folder, name, recipe.str(), [&](const std::string& path) {
        if (cutFrom <= 0) return makeBarcodeClip(path, frames, width, height, 30, encoderArgs);
        // Ends in the name again, to keep the extension for ffmpeg.
        const std::string whole = path + "-whole-" + name;
        // The cut copies the stream without encoding it again, and runs only if the whole clip was
        // made.
        const bool made = makeBarcodeClip(whole, frames, width, height, 30, encoderArgs) &&
                          runFfmpeg("-ss " + std::to_string(cutFrom) + " -i " + shellQuote(whole) +
                                    " -c copy -an " + shellQuote(path));
        // Removed whether or not the cut worked, so only the finished clip stays in the folder.
        std::remove(whole.c_str());
        return made;
    });
}

bool makeSolidClip(const std::string& path, cv::Scalar bgr, int frames, int width, int height,
                   double fps) {
    cv::Mat frame(height, width, CV_8UC3, bgr);
    // Every frame is the same matrix: returning it copies only the header, not the pixels.
    return pipeFrames(path, frames, width, height, fps,
                      "-c:v libx264 -preset ultrafast -crf 18 -pix_fmt yuv420p",
                      [&](int) { return frame; });
}

// The options reach the shell as they are, so callers must quote paths themselves. An existing
// output file is overwritten without asking.
bool runFfmpeg(const std::string& options) {
    std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y " + options;
    if (std::system(command.c_str()) != 0) {
        std::cerr << "runFfmpeg: failed: " << command << "\n";
        return false;
    }
    return true;
}

bool makeHdrClip(const std::string& path, const HdrClip& clip) {
    // Used for both the conversion and the stream's tags, so the samples and their description
    // agree.
    const std::string transfer = clip.hlg ? "arib-std-b67" : "smpte2084";
    std::ostringstream options;
    options << "-f lavfi -i testsrc2=size=" << clip.width << "x" << clip.height
            << ":rate=30 -frames:v " << clip.frames
            << " -vf format=gbrp,zscale=tin=bt709:pin=bt709:min=gbr:rin=pc:t=" << transfer
            << ":p=bt2020:m=bt2020nc:r=tv:npl=" << clip.whiteNits
            << ",format=" << (clip.eightBit ? "yuv420p" : "yuv420p10le")
            << " -color_primaries bt2020 -color_trc " << transfer
            << " -colorspace bt2020nc -color_range tv ";
    if (clip.eightBit) {
        options << "-c:v libx264 -preset ultrafast -crf 12 ";
    } else {
        // Metadata must already be in x265's own form, key=value pairs joined by colons. For
        // example, max-cll=1000,400 adds :hdr10=1:max-cll=1000,400, and an empty string adds
        // nothing. The 8-bit branch does not use it.
        const std::string x265 = "log-level=error:colorprim=bt2020:transfer=" + transfer +
                                 ":colormatrix=bt2020nc" +
                                 (clip.metadata.empty() ? "" : ":hdr10=1:" + clip.metadata);
        options << "-c:v libx265 -preset ultrafast -crf 12 -x265-params " << shellQuote(x265)
                << " ";
    }
    options << shellQuote(path);
    return runFfmpeg(options.str());
}

std::string toneMapChain(const std::string& curve) {
    // The order matters: tonemap works on linear light in floating point, so the transfer curve is
    // removed first and the BT.709 curve applied last. The result can be passed to ffmpegPicture
    // as its filters.
    return "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=" + curve +
           ":desat=0,zscale=t=bt709:m=bt709:r=pc,format=gbrp";
}

cv::Mat ffmpegPicture(const std::string& clip, int width, int height, const std::string& filters,
                      const std::string& inputOptions) {
    // Input options stand before -i, so they apply to reading the clip, a seek for instance. Like
    // the filters, they are not quoted here.
    std::string command = "ffmpeg -hide_banner -loglevel error -nostdin " + inputOptions + " -i " +
                          shellQuote(clip) + " -frames:v 1 " +
                          (filters.empty() ? "" : "-vf " + filters + " ") +
                          "-f rawvideo -pix_fmt bgr24 -";
    cv::Mat picture(height, width, CV_8UC3);
    FILE* pipe = popen(command.c_str(), "r");
    const std::size_t bytes = picture.total() * 3;
    const std::size_t read = pipe ? std::fread(picture.data, 1, bytes, pipe) : 0;
    // Whatever follows would mean the picture has another size; ffmpeg finishes either way.
    std::size_t surplus = 0, got = 0;
    // Without this count a larger picture would pass: 320 x 180 needs 172800 bytes, and a 640 x
    // 360 one would fill them with its first rows.
    char rest[4096];
    while (pipe && (got = std::fread(rest, 1, sizeof rest, pipe)) > 0) surplus += got;
    int status = pipe ? pclose(pipe) : -1;
    // A picture that is too small shows up as a short read, one too large as surplus.
    if (status != 0 || read != bytes || surplus > 0) {
        std::cerr << "ffmpegPicture: not a " << width << "x" << height << " picture: " << command
                  << "\n";
        return {};
    }
    return picture;
}

}  // namespace testsupport
