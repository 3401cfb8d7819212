#pragma once

struct AVFrame;

namespace video {

// A reference to a decoded frame: its pictures stay alive, unchanged and uncopied, while
// any FrameRef to them is held (on any thread). Copying makes another reference.
class FrameRef {
public:
    FrameRef() = default;
    // A new reference to `frame`'s pictures; empty for nullptr.
    explicit FrameRef(const AVFrame* frame);
    FrameRef(const FrameRef& other) : FrameRef(other.frame_) {}
    FrameRef& operator=(const FrameRef& other);
    FrameRef(FrameRef&& other) noexcept : frame_(other.frame_) { other.frame_ = nullptr; }
    FrameRef& operator=(FrameRef&& other) noexcept;
    ~FrameRef() { reset(); }

    const AVFrame* get() const { return frame_; }
    bool empty() const { return frame_ == nullptr; }
    void reset();

private:
    AVFrame* frame_ = nullptr;
};

}  // namespace video
