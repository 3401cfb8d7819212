#pragma once

#include <string>

namespace video {

// Raw video files (pictures one after another, no header) say their size, rate and pixel
// format in their names, as codec developers name them: BasketballDrive_1920x1080_50.yuv,
// park_joy_3840x2160_10bit_422.yuv, clip_1280x720_29.97fps_nv12.raw.

// Frames per second as a fraction (30000/1001 for 29.97); num 0: not given.
struct RawRate {
    int num = 0;
    int den = 1;
    bool given() const { return num > 0; }
    bool operator==(const RawRate& o) const { return num == o.num && den == o.den; }
};

// What a file's name says. Fields the name does not give are left empty (0, "").
struct RawName {
    bool raw = false;  // the extension is a raw video one (.yuv, .rgb, .nv12, ...)
    int width = 0, height = 0;
    std::string pixelFormat;  // FFmpeg's name (yuv420p10le, nv12, rgb24, ...)
    RawRate rate;
    std::string error;  // what the name says that no pixel format matches ("" when fine)
};

// Reads a file's name (a path is fine; only its last part counts). Pure: no file is opened.
RawName parseRawName(const std::string& path);

// What the command line gives for raw files whose names do not say it.
struct RawOptions {
    int width = 0, height = 0;  // --size WxH
    std::string pixelFormat;    // --pixel-format NAME
    RawRate rate;               // --rate R
};

// Everything a raw file is opened with.
struct RawFormat {
    int width = 0, height = 0;
    std::string pixelFormat;
    RawRate rate;
};

// The raw file's format: the name's word first, then `given`, then 4:2:0 8-bit at 25 fps.
// False with a one-line reason when neither says the picture size or the name is
// contradictory.
bool rawFormatOf(const RawName& name, const RawOptions& given, RawFormat& format,
                 std::string& error);

// The options every raw file of this process is opened with; set once at start, before
// any file is opened (files are opened on several threads).
void setRawOptions(const RawOptions& options);
const RawOptions& rawOptions();

// "1920x1080": false for anything else (sides from 1 up, at most 5 digits each).
bool parseRawSize(const std::string& text, int& width, int& height);
// "50", "25fps", "29.97", "30000/1001": false for anything else or a rate outside 1..1000.
bool parseRawRate(const std::string& text, RawRate& rate);
// Whether FFmpeg knows the pixel format by this name and it can be stored in a raw file.
bool knownRawPixelFormat(const std::string& name);
// The bytes of one frame of this format (0 when unknown).
long long rawFrameBytes(const RawFormat& format);

}  // namespace video
