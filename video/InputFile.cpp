#include "video/InputFile.h"

#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace video {

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& path)
{
    close();
    av_log_set_level(AV_LOG_QUIET);  // the caller reports failures in its own words

    // The path names a local file: the "file:" prefix keeps names with a colon from being
    // taken for another protocol, and the whitelist keeps playlists from reaching out.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    std::string url = "file:" + path;
    int status = avformat_open_input(&format_, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0) {
        format_ = nullptr;
        return false;
    }
    if (avformat_find_stream_info(format_, nullptr) < 0) {
        close();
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
        return false;
    }
    return true;
}

void InputFile::close()
{
    if (format_)
        avformat_close_input(&format_);
    streamIndex_ = -1;
}

int InputFile::indexedFrameCount() const
{
    // Only the mp4 family's sample tables list every frame, marking those an edit list hides.
    if (!format_ || std::strncmp(format_->iformat->name, "mov,", 4) != 0)
        return -1;
    int shown = 0;
    for (int i = 0, entries = avformat_index_get_entries_count(stream()); i < entries; ++i)
        shown += (avformat_index_get_entry(stream(), i)->flags & AVINDEX_DISCARD_FRAME) ? 0 : 1;
    return shown > 0 ? shown : -1;
}

AVStream* InputFile::stream() const { return format_ && streamIndex_ >= 0 ? format_->streams[streamIndex_] : nullptr; }

}  // namespace video
