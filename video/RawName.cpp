/*
 * Turns the name of a headerless video file into the picture size, frame rate and FFmpeg pixel
 * format needed to read it. parseRawName() cuts the name into tokens and tries each against a
 * fixed order of patterns; when no token names a pixel format outright, compose() builds one from
 * the extension, chroma and depth. rawFormatOf() then fills what the name leaves open from the
 * options it is handed, and last from defaults. FFmpeg's own tables decide which format names
 * count, through knownRawPixelFormat(). Apart from the compiled patterns, only processOptions
 * lives on between calls.
 */
#include "video/RawName.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <regex>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace video {
namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The kinds of sample layout an extension stands for; `yuv` is planar Y, Cb, Cr.
enum class Family { none, yuv, gray, nv12, nv21, rgb, bgr, rgba, bgra };

struct Extension {
    const char* name;
    Family family;
    int chroma;  // 420, 422, 444 for the planar YUV ones that say it; 0 otherwise
};

// Raw extensions. .yuv and .raw say nothing of the layout (4:2:0 8-bit unless told).
const Extension kExtensions[] = {
    {"yuv", Family::none, 0},  {"raw", Family::none, 0},     {"i420", Family::yuv, 420},
    {"420", Family::yuv, 420}, {"422", Family::yuv, 422},    {"444", Family::yuv, 444},
    {"nv12", Family::nv12, 0}, {"nv21", Family::nv21, 0},    {"gray", Family::gray, 0},
    {"grey", Family::gray, 0}, {"y", Family::gray, 0},       {"rgb", Family::rgb, 0},
    {"bgr", Family::bgr, 0},   {"rgba", Family::rgba, 0},    {"bgra", Family::bgra, 0},
    {"p010", Family::nv12, 0}, {"yuv444", Family::yuv, 444},
};

struct NamedSize {
    const char* name;
    int width, height;
};

// Compared with a whole token, after every pattern has failed: akiyo_qcif gives 176x144, while a
// token such as cif2 gives nothing.
const NamedSize kNamedSizes[] = {
    {"sqcif", 128, 96},    {"qcif", 176, 144}, {"cif", 352, 288}, {"4cif", 704, 576},
    {"16cif", 1408, 1152}, {"sif", 352, 240},  {"vga", 640, 480},
};

// A rate written as a decimal: the NTSC family (29.97, 23.976, 59.94) as N*1000/1001.
bool rateFromDecimal(const std::string& text, RawRate& rate) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The range is tested in the positive and then negated so that NaN is refused too. The end
    // pointer refuses text with anything left after the number. On failure `rate` keeps its old
    // value, which callers that ignore the result rely on.
    if (end != text.c_str() + text.size() || !(value >= 1 && value <= 1000)) return false;
    if (value == std::floor(value)) {
        rate = {static_cast<int>(value), 1};
        return true;
    }
    // 29.97 * 1001 / 1000 is 29.99997, within 0.005 of 30, so the rate becomes 30000/1001. 12.5
    // gives 12.5125, too far from a whole number, and goes on to the plain fraction below.
    const double ntsc = value * 1001 / 1000;
    if (std::abs(ntsc - std::round(ntsc)) < 0.005) {
        rate = {static_cast<int>(std::round(ntsc)) * 1000, 1001};
        return true;
    }
    // Three decimals are kept: 12.5 becomes 12500/1000, and dividing by the common factor 500
    // gives 25/2.
    int num = static_cast<int>(std::round(value * 1000)), den = 1000;
    const int common = std::gcd(num, den);
    rate = {num / common, den / common};
    return true;
}

// Checks the shape before strtod sees the text, since strtod would also take signs, exponents and
// words such as inf.
bool isDecimal(const std::string& text) {
    static const std::regex decimal(R"(\d{1,4}(\.\d{1,4})?)");
    return std::regex_match(text, decimal);
}

// The pixel format of a family at a chroma format and bit depth ("" when FFmpeg has none).
std::string compose(Family family, int chroma, int depth) {
    // Depths above 8 carry the depth and a little-endian mark in the name: yuv with 422 and 10
    // gives yuv422p10le, while none with 0 and 8 gives yuv420p.
    const bool deep = depth > 8;
    const std::string suffix = deep ? std::to_string(depth) + "le" : "";
    std::string name;
    switch (family) {
        case Family::none:
        case Family::yuv:
            // 400 means there are no chroma planes, so the name is a grey one, not a yuv one.
            name = chroma == 400 ? (deep ? "gray" + suffix : "gray")
                                 : "yuv" + std::to_string(chroma ? chroma : 420) + "p" + suffix;
            break;
        case Family::gray: name = deep ? "gray" + suffix : "gray"; break;
        case Family::nv12: name = deep ? "p0" + std::to_string(depth) + "le" : "nv12"; break;
        case Family::nv21: name = deep ? "" : "nv21"; break;
        // Packed RGB is composed only at 8 and 16 bits a sample; other depths give "", which the
        // caller reports as an error.
        case Family::rgb: name = depth == 16 ? "rgb48le" : depth == 8 ? "rgb24" : ""; break;
        case Family::bgr: name = depth == 16 ? "bgr48le" : depth == 8 ? "bgr24" : ""; break;
        case Family::rgba: name = depth == 16 ? "rgba64le" : depth == 8 ? "rgba" : ""; break;
        case Family::bgra: name = depth == 16 ? "bgra64le" : depth == 8 ? "bgra" : ""; break;
    }
    // A name put together above need not exist: nv12 at 9 bits gives p09le, which FFmpeg does not
    // list, and so comes back as "".
    return knownRawPixelFormat(name) ? name : "";
}

// Runs of separators give no empty tokens. The dot is not a separator, so 29.97fps stays in one
// piece.
std::vector<std::string> tokensOf(const std::string& stem) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : stem) {
        if (c == '_' || c == '-' || c == ' ' || c == '@') {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) tokens.push_back(token);
    return tokens;
}

}  // namespace

bool knownRawPixelFormat(const std::string& name) {
    if (name.empty()) return false;
    const AVPixelFormat format = av_get_pix_fmt(name.c_str());
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    // An unknown name has no descriptor. Hardware formats have no samples in ordinary memory, and
    // palette formats need a colour table beside the pixels. The trial size of 16x16 also drops
    // formats FFmpeg cannot lay out in a buffer.
    return desc && !(desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL)) &&
           av_image_get_buffer_size(format, 16, 16, 1) > 0;
}

long long rawFrameBytes(const RawFormat& format) {
    const AVPixelFormat pixels = av_get_pix_fmt(format.pixelFormat.c_str());
    // Alignment 1 means rows follow each other without padding, as in the file: 1920x1080 yuv420p
    // is 3110400 bytes. FFmpeg reports failure as a negative number, turned into 0 below.
    const int bytes = av_image_get_buffer_size(pixels, format.width, format.height, 1);
    return bytes > 0 ? bytes : 0;
}

bool parseRawSize(const std::string& text, int& width, int& height) {
    static const std::regex size(R"((\d{1,5})[xX](\d{1,5}))");
    std::smatch match;
    if (!std::regex_match(text, match, size)) return false;
    // At most five digits a side, so stoi cannot overflow. The outputs are written only once both
    // sides have passed.
    const int w = std::stoi(match[1]), h = std::stoi(match[2]);
    if (w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    return true;
}

bool parseRawRate(const std::string& text, RawRate& rate) {
    static const std::regex fraction(R"((\d{1,6})/(\d{1,6}))");
    std::smatch match;
    if (std::regex_match(text, match, fraction)) {
        const int num = std::stoi(match[1]), den = std::stoi(match[2]);
        // Compares by multiplying, to avoid a division; with six digits at most, 1000 * den stays
        // below one billion and fits an int.
        if (den <= 0 || num <= 0 || num > 1000 * den || num < den) return false;
        const int common = std::gcd(num, den);
        rate = {num / common, den / common};
        return true;
    }
    std::string number = lower(text);
    for (const char* unit : {"fps", "hz"}) {
        const std::string u = unit;
        // The strict size test leaves a text that is nothing but a unit alone, and isDecimal()
        // then refuses it.
        if (number.size() > u.size() && number.compare(number.size() - u.size(), u.size(), u) == 0)
            number.erase(number.size() - u.size());
    }
    return isDecimal(number) && rateFromDecimal(number, rate);
}

RawName parseRawName(const std::string& path) {
    RawName name;
    const std::size_t slash = path.find_last_of('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    // A name without a dot, or with its only dot in front (.yuv), has no extension and is not raw.
    if (dot == std::string::npos || dot == 0) return name;
    const std::string extension = lower(file.substr(dot + 1));
    const Extension* kind = nullptr;
    for (const Extension& each : kExtensions)
        if (extension == each.name) kind = &each;
    if (!kind) return name;
    // Set before the tokens are read, so a name with a contradiction still counts as raw and
    // carries its error.
    name.raw = true;

    Family family = kind->family;
    int chroma = kind->chroma;
    // 0 means the name gives no depth, which differs from a stated 8: a stated one makes compose()
    // run even for .yuv.
    int depth = 0;
    std::string explicitFormat;
    bool sizeSeen = false;
    // Text may stand before the size, but it must end in a non-digit, so clip1920x1080p50 gives
    // the full width 1920, then 1080 and the rate 50.
    static const std::regex sizeToken(
        R"((?:.*[^0-9])?(\d{1,5})x(\d{1,5})(?:p(\d{1,4}(?:\.\d{1,4})?))?)");
    static const std::regex depthToken(R"((8|9|10|12|14|16)(?:bits?|b))");
    static const std::regex chromaToken(R"((?:yuv|i)?(420|422|444|400)p?)");
    static const std::regex rateToken(R"((\d{1,4}(?:\.\d{1,4})?)(?:fps|hz|p))");
    static const std::regex progressive(R"((720|1080|2160|4320)p(\d{1,4}(?:\.\d{1,4})?)?)");
    std::smatch match;
    for (const std::string& original : tokensOf(file.substr(0, dot))) {
        const std::string token = lower(original);
        // The order of these tests matters, since several patterns can match one token and the
        // first wins. A later size replaces an earlier one.
        if (std::regex_match(token, match, sizeToken)) {
            name.width = std::stoi(match[1]);
            name.height = std::stoi(match[2]);
            if (match[3].matched) rateFromDecimal(match[3], name.rate);
            sizeSeen = true;
        } else if (std::regex_match(token, match, progressive)) {
            // Tried ahead of rateToken, which would read 720p as 720 frames a second. 1080p50
            // gives 1920x1080 at 50.
            parseRawSize(match[1] == "720"    ? "1280x720"
                         : match[1] == "1080" ? "1920x1080"
                         : match[1] == "2160" ? "3840x2160"
                                              : "7680x4320",
                         name.width, name.height);
            if (match[2].matched) rateFromDecimal(match[2], name.rate);
            sizeSeen = true;
        } else if (std::regex_match(token, match, depthToken)) {
            depth = std::stoi(match[1]);
        } else if (knownRawPixelFormat(token)) {
            // Full names are tried before chromaToken, which would also match yuv420p. Repeating
            // the same name is harmless; a different one ends the reading.
            if (!explicitFormat.empty() && explicitFormat != token) {
                name.error =
                    "the name gives two pixel formats (" + explicitFormat + ", " + token + ")";
                return name;
            }
            explicitFormat = token;
        } else if (std::regex_match(token, match, chromaToken)) {
            // Replaces the chroma the extension implied.
            chroma = std::stoi(match[1]);
        } else if (std::regex_match(token, match, rateToken)) {
            rateFromDecimal(match[1], name.rate);
        } else if (sizeSeen && !name.rate.given() && isDecimal(token)) {
            // A bare number after the size is the rate (BasketballDrive_1920x1080_50).
            rateFromDecimal(token, name.rate);
        } else {
            for (const NamedSize& size : kNamedSizes) {
                if (token == size.name) {
                    name.width = size.width;
                    name.height = size.height;
                    sizeSeen = true;
                }
            }
        }
    }
    // A format named outright outranks the extension, chroma and depth tokens.
    if (!explicitFormat.empty()) {
        // av_get_pix_fmt's own name for it ("p010" is p010le on this machine).
        name.pixelFormat = av_get_pix_fmt_name(av_get_pix_fmt(explicitFormat.c_str()));
    } else if (family != Family::none || chroma != 0 || depth != 0) {
        // park_joy_3840x2160_10bit_422.yuv arrives with none, 422 and 10, giving yuv422p10le. A
        // plain .yuv name that tells nothing skips this branch, and its empty format lets
        // rawFormatOf() turn to the options.
        name.pixelFormat = compose(family, chroma, depth ? depth : 8);
        if (name.pixelFormat.empty())
            name.error = "no pixel format has what the name says (" +
                         (chroma ? std::to_string(chroma) + ", " : std::string()) +
                         std::to_string(depth ? depth : 8) + " bits, ." + extension + ")";
    }
    return name;
}

bool rawFormatOf(const RawName& name, const RawOptions& given, RawFormat& format,
                 std::string& error) {
    if (!name.error.empty()) {
        error = name.error;
        return false;
    }
    // Both sides hang on the name's width, so a size is never mixed from the name and the options.
    format.width = name.width ? name.width : given.width;
    format.height = name.width ? name.height : given.height;
    if (format.width <= 0 || format.height <= 0) {
        error = "raw video without a picture size: give it in the name (_1920x1080) or --size WxH";
        return false;
    }
    format.pixelFormat = !name.pixelFormat.empty()    ? name.pixelFormat
                         : !given.pixelFormat.empty() ? given.pixelFormat
                                                      : "yuv420p";
    format.rate = name.rate.given() ? name.rate : given.rate.given() ? given.rate : RawRate{25, 1};
    return true;
}

namespace {
// No lock guards this, and rawOptions() hands out a reference to it, so a later change would show
// up under threads already reading.
RawOptions processOptions;
}

void setRawOptions(const RawOptions& options) { processOptions = options; }

const RawOptions& rawOptions() { return processOptions; }

}  // namespace video
