#include "video/InputFile.h"

#include "video/Limits.h"
#include "video/RawName.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace video {

std::string tooLargeError(int width, int height) {
    return "picture too large (" + std::to_string(width) + " x " + std::to_string(height) +
           "; at most " + std::to_string(kMaxPictureSide) + " on a side and " +
           std::to_string(kMaxPicturePixels / 1000000) + " megapixels)";
}

InputFile::~InputFile() { close(); }

namespace {

std::string openFailure(int status) {
    if (status == AVERROR(ENOENT)) return "not found";
    if (status == AVERROR(EACCES) || status == AVERROR(EPERM)) return "no permission to read it";
    return "not a video";
}

std::string describe(const RawFormat& format) {
    return std::to_string(format.width) + "x" + std::to_string(format.height) + " " +
           format.pixelFormat;
}

}  // namespace

// A raw file has no header: the picture size, pixel format and rate come from its name or
// the command line, and every frame is the same number of bytes, so frame n starts at byte
// n times that.
bool InputFile::openRaw(const std::string& url, const std::string& path) {
    RawFormat format;
    std::string error;
    if (!rawFormatOf(parseRawName(path), rawOptions(), format, error)) {
        openError_ = error;
        return false;
    }
    // Refused before anything is allocated for a picture of that size.
    if (!pictureWithinBounds(format.width, format.height)) {
        openError_ = tooLargeError(format.width, format.height);
        return false;
    }
    if (!knownRawPixelFormat(format.pixelFormat)) {
        openError_ = "pixel format " + format.pixelFormat + " unknown";
        return false;
    }
    const std::string size = std::to_string(format.width) + "x" + std::to_string(format.height);
    const std::string rate =
        std::to_string(format.rate.num) + "/" + std::to_string(format.rate.den);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "video_size", size.c_str(), 0);
    av_dict_set(&options, "pixel_format", format.pixelFormat.c_str(), 0);
    av_dict_set(&options, "framerate", rate.c_str(), 0);
    const int status =
        avformat_open_input(&format_, url.c_str(), av_find_input_format("rawvideo"), &options);
    av_dict_free(&options);
    if (status < 0) {
        format_ = nullptr;
        openError_ = openFailure(status);
        return false;
    }
    const int64_t frameBytes = video::rawFrameBytes(format);
    const int64_t fileBytes = format_->pb ? avio_size(format_->pb) : -1;
    if (format_->nb_streams != 1 || frameBytes <= 0 || fileBytes < 0) {
        close();
        openError_ = "not a video";
        return false;
    }
    if (fileBytes < frameBytes) {
        close();
        openError_ = "shorter than one frame of " + describe(format) + " (" +
                     std::to_string(frameBytes) + " bytes)";
        return false;
    }
    streamIndex_ = 0;
    rawFrameBytes_ = frameBytes;
    rawFrameCount_ = static_cast<int>(std::min<int64_t>(fileBytes / frameBytes, kMaxFrames));
    const AVRational frameRate{format.rate.num, format.rate.den};
    stream()->avg_frame_rate = stream()->r_frame_rate = frameRate;
    if (fileBytes % frameBytes != 0)
        notice_ =
            "not a whole number of frames of " + describe(format) + " (" +
            std::to_string(frameBytes) + " bytes each): its " +
            std::to_string(fileBytes / frameBytes) +
            (fileBytes / frameBytes == 1 ? " whole frame is shown" : " whole frames are shown");
    return true;
}

bool InputFile::open(const std::string& path) {
    close();
    openError_.clear();
    av_log_set_level(AV_LOG_QUIET);  // the caller reports failures in its own words

    // The path names a local file: the "file:" prefix keeps names with a colon from being
    // taken for another protocol, and the whitelist keeps playlists from reaching out.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    std::string url = "file:" + path;
    if (parseRawName(path).raw) {
        av_dict_free(&options);
        return openRaw(url, path);
    }
    int status = avformat_open_input(&format_, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0) {
        format_ = nullptr;
        openError_ = openFailure(status);
        return false;
    }
    // A program stream's packet carries the timestamp of the first picture starting in it
    // only: the demuxer works out the others' from the packets that follow. (Elsewhere an
    // untimed packet means something else: AVI, say, keeps no presentation times at all.)
    if (std::strcmp(format_->iformat->name, "mpeg") == 0) format_->flags |= AVFMT_FLAG_GENPTS;
    // Finding the streams decodes a few frames: a header claiming a huge picture must not
    // make it allocate one. A picture it then refuses to decode leaves no size behind, so
    // the size the container claimed is kept.
    std::vector<std::pair<int, int>> claimed;
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        claimed.emplace_back(format_->streams[i]->codecpar->width,
                             format_->streams[i]->codecpar->height);
    std::vector<AVDictionary*> streamOptions(format_->nb_streams, nullptr);
    for (AVDictionary*& each : streamOptions)
        av_dict_set_int(&each, "max_pixels", kMaxPicturePixels, 0);
    status = avformat_find_stream_info(format_, streamOptions.data());
    for (AVDictionary*& each : streamOptions) av_dict_free(&each);
    if (status < 0) {
        close();
        openError_ = "not a video";
        return false;
    }
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        AVStream* candidate = format_->streams[i];
        bool isVideo = candidate->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        bool isCoverPicture = candidate->disposition & AV_DISPOSITION_ATTACHED_PIC;
        if (streamIndex_ < 0 && isVideo && !isCoverPicture)
            streamIndex_ = static_cast<int>(i);
        else
            candidate->discard = AVDISCARD_ALL;
    }
    if (streamIndex_ < 0) {
        close();
        openError_ = "no video stream";
        return false;
    }
    int width = stream()->codecpar->width;
    int height = stream()->codecpar->height;
    if ((width <= 0 || height <= 0) && streamIndex_ < static_cast<int>(claimed.size()))
        std::tie(width, height) = claimed[streamIndex_];
    if (width > 0 && height > 0 && !pictureWithinBounds(width, height)) {
        close();
        openError_ = tooLargeError(width, height);
        return false;
    }
    return true;
}

void InputFile::close() {
    if (format_) avformat_close_input(&format_);
    streamIndex_ = -1;
    rawFrameBytes_ = 0;
    rawFrameCount_ = 0;
    notice_.clear();
}

int InputFile::indexedFrameCount() const {
    if (isRaw()) return rawFrameCount_;
    // Only the mp4 family's sample tables list every frame, marking those an edit list hides.
    if (!format_ || std::strncmp(format_->iformat->name, "mov,", 4) != 0) return -1;
    // A table that lists frames past the end of the file belongs to a file cut short.
    const int64_t fileSize = format_->pb ? avio_size(format_->pb) : -1;
    const int entries = avformat_index_get_entries_count(stream());
    if (entries > kMaxFrames) return -1;  // the frame index stops at its bound instead
    int shown = 0;
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream(), i);
        if (fileSize < 0 || entry->pos + entry->size > fileSize) return -1;
        shown += (entry->flags & AVINDEX_DISCARD_FRAME) ? 0 : 1;
    }
    return shown > 0 ? shown : -1;
}

int InputFile::estimatedFrameCount() const {
    const AVStream* video = stream();
    if (!video) return 1;
    if (isRaw()) return rawFrameCount_;
    if (video->nb_frames > 0)
        return static_cast<int>(std::min<int64_t>(video->nb_frames, kMaxFrames));
    AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
    double seconds = 0;
    if (video->duration != AV_NOPTS_VALUE && video->duration > 0)
        seconds = video->duration * av_q2d(video->time_base);
    else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        seconds = static_cast<double>(format_->duration) / AV_TIME_BASE;
    if (rate.num <= 0 || rate.den <= 0 || seconds <= 0) return 1;
    double frames = std::round(seconds * av_q2d(rate));
    return frames < 1 ? 1 : static_cast<int>(std::min<double>(frames, kMaxFrames));
}

AVStream* InputFile::stream() const {
    return format_ && streamIndex_ >= 0 ? format_->streams[streamIndex_] : nullptr;
}

}  // namespace video
