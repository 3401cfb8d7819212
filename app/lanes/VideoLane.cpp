#include "app/lanes/VideoLane.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "app/lanes/SliderFrames.h"
#include "app/views/ScopePicture.h"
#include "gui/Canvas.h"
#include "gui/Slider.h"

namespace framepair {

VideoLane::VideoLane(int laneNumber) : number(laneNumber) {}

VideoLane::~VideoLane() = default;

std::string VideoLane::playToggleName() const { return "PLAY_MAIN_BT" + std::to_string(number); }

std::string VideoLane::sliderName() const { return "VIDEO " + std::to_string(number) + ": "; }

int VideoLane::shownFrame() const { return frameAt(slider->getRangeValue()); }

double VideoLane::proportions() const { return source.displayAspectRatio(); }

bool VideoLane::open(const std::string& path, int framesReadAhead, video::ToneCurve curve) {
    filePath = path;
    source.setPixelLayout(video::PixelLayout::bgrx);
    source.setToneCurve(curve);
    // Main play reads a few updates ahead of the frame shown (ReadAhead).
    source.setFramesReadAhead(framesReadAhead);
    toneMappingFailureTold = false;
    if (!source.open(path)) return false;
    if (!source.signalPeak().notice.empty())
        std::cout << "video " << number << ": " << source.signalPeak().notice << std::endl;
    return true;
}

void VideoLane::setToneCurve(video::ToneCurve curve) {
    readAhead.forget();  // the source is this thread's while it changes
    source.setToneCurve(curve);
    toneMappingFailureTold = false;
    if (source.isOpened() && source.hdrTransfer() != video::HdrTransfer::none) convertAgain();
}

std::string VideoLane::hdrLabel() const {
    if (source.hdrTransfer() == video::HdrTransfer::none) return "";
    const video::ToneCurve curve = source.toneCurve();
    return std::string("HDR ") + video::hdrTransferName(source.hdrTransfer()) + ", " +
           (curve == video::ToneCurve::none ? "not tone mapped" : video::toneCurveName(curve));
}

void VideoLane::readFirstFrame() {
    source.seek(0);
    source.read(decodedFrame);
}

void VideoLane::seek(int frameIndex) {
    if (!seekQuietly(frameIndex)) std::cout << "cannot read frame " << frameIndex << std::endl;
}

bool VideoLane::seekQuietly(int frameIndex) {
    readAhead.forget();
    if (!source.seek(frameIndex) || !readShownFrame(true)) return false;
    upload();
    return true;
}

bool VideoLane::fitPicture(int width, int height) {
    if (width == fittedWidth && height == fittedHeight) return false;
    fittedWidth = width;
    fittedHeight = height;
    prefetchedFrame = -1;  // read at the old size
    // Frames read ahead at the old size are read again at the new one.
    readAhead.putBack();
    source.setLargestPictureSize(width, height);
    return true;
}

void VideoLane::convertAgain() {
    // Past the end (playing alone) the last frame is the one shown.
    const int frame = std::min(shownFrame(), frameCount - 1);
    readAhead.forget();
    if (frame >= 0 && source.seek(frame) && readShownFrame(true)) upload();
}

void VideoLane::playAlone(int step) {
    bool shownFrameRead = false;
    for (int i = 0; i < step; ++i) {
        const int next = source.nextFrameIndex();
        // Past the last frame nothing more is read and the last picture stays.
        if (next < source.frameCount()) {
            // Only the frame that will be shown is converted; the very last frame
            // of the video is shown even when the step would go past it.
            if (i == step - 1 || next == source.frameCount() - 1)
                shownFrameRead = readShownFrame();
            else
                source.grab();
        }
        slider->setValue(static_cast<float>(shownFrame()) + slider->getIncrement());
    }
    if (shownFrameRead) upload();
}

bool VideoLane::adoptFinalCount() {
    if (frameCountFinal || !source.frameCountKnown()) return false;
    frameCountFinal = true;
    const int counted = source.frameCount();
    if (counted == frameCount) return false;
    frameCount = counted;
    slider->setMaximum(static_cast<float>(counted));
    return true;
}

void VideoLane::upload() {
    // The source delivers blue, green, red and an unused fourth byte (three bytes
    // where it was not told otherwise); the image keeps that order and the
    // renderer uploads it as such, so nothing is swapped here.
    picture.setFromPixels(
        decodedFrame.data, decodedFrame.cols, decodedFrame.rows,
        decodedFrame.channels() == 4 ? kit::PixelFormat::bgrx : kit::PixelFormat::bgr);
    if (toneMappingFailureTold) return;
    const std::string failure = source.toneMappingFailure();
    if (failure.empty()) return;
    toneMappingFailureTold = true;
    std::cout << "video " << number << ": cannot tone-map (" << failure << "): shown as its signal"
              << std::endl;
}

bool VideoLane::readShownFrame(bool askForScope) {
    if (!scopeKind) return source.read(decodedFrame) && !decodedFrame.empty();
    // The frame as decoded is held only for a scope. Asked for before the picture is
    // converted, the scope is made while it is.
    const bool grabbed = source.grab();
    shownAsDecoded = source.decodedFrame();  // before retrieve() lets the decoder's go
    if (!grabbed) {
        decodedFrame.release();
        return false;
    }
    if (askForScope) requestScope();
    return source.retrieve(decodedFrame) && !decodedFrame.empty();
}

void VideoLane::showScope(std::optional<video::ScopeKind> kind) {
    scopeKind = kind;
    if (kind) {
        // The frame shown is the one the decoder holds, mostly; if not, the helper reads it.
        readAhead.finish();
        shownAsDecoded = source.decodedFrame(std::min(shownFrame(), frameCount - 1));
        return;
    }
    readAhead.keepDecodedFrames(false);
    shownAsDecoded.reset();
    scope.stop();
    scopeMade.reset();
    scopePicture.clear();
}

void VideoLane::requestScope() {
    if (!scopeKind || !source.isOpened()) return;
    ScopeTask::Request request;
    request.frame = shownAsDecoded;
    request.orientation = source.orientation();
    request.frameIndex = std::min(shownFrame(), frameCount - 1);
    request.path = filePath;
    request.kind = *scopeKind;
    request.crop = scopeCrop;
    const kit::Rectangle drawn = scopeRectangle(*scopeKind, scopePlaced);
    request.shownSize = {static_cast<int>(drawn.width), static_cast<int>(drawn.height)};
    scope.request(std::move(request));
}

void VideoLane::hide(int video1Frame) {
    alignment.offset = shownFrame() - video1Frame;
    readAhead.forget();
    // The frame shown stays in decodedFrame, the source just after it.
    const bool standsAfterShown =
        !decodedFrame.empty() && source.nextFrameIndex() == shownFrame() + 1;
    prefetchedFrame = standsAfterShown ? shownFrame() : -1;
    playing = false;
    showScope(std::nullopt);  // its scopes stop with it
    source.setKeepRecentFrames(false);
    if (panel) panel->setVisible(false);
}

void VideoLane::prefetch(int frame) {
    if (prefetching.valid()) {
        if (prefetching.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        prefetching.get();
    }
    if (frame == prefetchedFrame || !source.isOpened() || frame < 0 || frame >= frameCount) return;
    prefetchedFrame = -1;
    prefetching = std::async(std::launch::async, [this, frame] {
        const bool read = source.seek(frame) && source.read(decodedFrame) && !decodedFrame.empty();
        prefetchedFrame = read ? frame : -1;
        return read;
    });
}

void VideoLane::settle() {
    if (prefetching.valid()) prefetching.get();
}

void VideoLane::showAt(int video1Frame) {
    settle();
    if (panel) panel->setVisible(true);
    source.setKeepRecentFrames(true);
    const int frame = std::clamp(video1Frame + alignment.offset, 0, std::max(0, frameCount - 1));
    // Read there already while it was hidden.
    if (frame == prefetchedFrame) {
        prefetchedFrame = -1;
        slider->setValue(static_cast<float>(frame));
        upload();
        return;
    }
    prefetchedFrame = -1;
    // The frame it showed when hidden is shown at once, without decoding it again.
    if (frame == shownFrame() && !decodedFrame.empty() && source.nextFrameIndex() == frame + 1) {
        upload();
        return;
    }
    slider->setValue(static_cast<float>(frame));
    seek(frame);
}

void VideoLane::close() {
    settle();
    prefetchedFrame = -1;
    readAhead.forget();
    source.release();
}

void VideoLane::release() {
    settle();
    scope.stop();
    shownAsDecoded.reset();
    readAhead.forget();
    source.release();
    decodedFrame.release();
}

}  // namespace framepair
