#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "app/ComparisonApp.h"
#include "kit/Loop.h"
#include "kit/RecordingRenderer.h"

namespace hardening {

class Workspace;

/// The comparison player on the headless loop, working in a workspace (its
/// data/ and frames.txt are there), drawing to a recording renderer and with
/// what it prints kept for the test.
class PlayerOnLoop {
public:
    explicit PlayerOnLoop(const Workspace& workspace, framepair::VideoChoice choice = {});
    ~PlayerOnLoop();
    PlayerOnLoop(const PlayerOnLoop&) = delete;
    PlayerOnLoop& operator=(const PlayerOnLoop&) = delete;

    framepair::ComparisonApp& app() { return *app_; }
    /// One update and draw.
    void frame();
    void key(int code);
    /// A press and a release at the middle of a widget of a panel, then a frame.
    void click(const std::string& panel, const std::string& widget);
    /// What the player printed since the last call.
    std::string takeOutput();
    /// The frame index the last frame drew for video 1 or 2, read from its
    /// barcode; -1 when no picture or no barcode was drawn there.
    int shown(int video) const;

private:
    kit::RecordingRenderer recorder_;
    kit::ScopedRenderer scoped_{recorder_};
    std::ostringstream output_;
    std::streambuf* previousOutput_ = nullptr;
    std::string previousDirectory_;
    framepair::ComparisonApp* app_ = nullptr;  ///< owned by the loop
    std::unique_ptr<kit::Loop> loop_;
};

}  // namespace hardening
