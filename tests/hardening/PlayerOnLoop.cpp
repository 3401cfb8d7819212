/*
 * Plays the comparison app on a loop without a window so that a test can press keys, click widgets
 * and read what was drawn or printed. The constructor redirects the working directory and
 * std::cout, both shared by the whole process, and the destructor puts them back. Input goes
 * through the loop, and each drawn frame replaces the recorded calls that shown() searches.
 */
#include "PlayerOnLoop.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "Clips.h"
#include "Workspace.h"
#include "gui/Canvas.h"
#include "gui/Widget.h"
#include "kit/DataPath.h"

namespace hardening {

PlayerOnLoop::PlayerOnLoop(const Workspace& workspace, framepair::VideoChoice choice) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) previousDirectory_ = cwd;
    if (chdir(workspace.path().c_str()) != 0) throw std::runtime_error("cannot enter the workspace");
    kit::setDataRoot("data/");
    // Redirected before the app is built, so that what its constructor prints is kept too.
    previousOutput_ = std::cout.rdbuf(output_.rdbuf());
    auto app = std::make_unique<framepair::ComparisonApp>(std::move(choice));
    // Taken before the move below, which leaves app empty.
    app_ = app.get();
    loop_ = std::make_unique<kit::Loop>(std::move(app), 1300, 650);
    loop_->setup();
    frame();  // mouse events count only once a frame has been drawn
}

PlayerOnLoop::~PlayerOnLoop() {
    // The loop and its app go first, while std::cout still writes to output_.
    loop_.reset();
    std::cout.rdbuf(previousOutput_);
    if (!previousDirectory_.empty() && chdir(previousDirectory_.c_str()) != 0) std::perror("chdir");
}

void PlayerOnLoop::frame() {
    // Without this, shown() could find a picture from an earlier frame.
    recorder_.reset();
    loop_->frame();
}

void PlayerOnLoop::key(int code) {
    loop_->keyPressed(code);
    loop_->keyReleased(code);
}

void PlayerOnLoop::click(const std::string& panel, const std::string& widget) {
    const gui::Canvas* canvas = app_->panel(panel);
    const gui::Widget* target = canvas ? canvas->findWidget(widget) : nullptr;
    if (!target) throw std::runtime_error("no widget " + widget + " on panel " + panel);
    // A widget at x 100 with width 40 is clicked at 120.
    const int x = static_cast<int>(target->bounds()->absoluteX() + target->bounds()->width / 2);
    const int y = static_cast<int>(target->bounds()->absoluteY() + target->bounds()->height / 2);
    loop_->mouseMoved(x, y);
    loop_->mousePressed(x, y, kit::mouseButtonLeft);
    loop_->mouseReleased(x, y, kit::mouseButtonLeft);
    frame();
}

std::string PlayerOnLoop::takeOutput() {
    const std::string said = output_.str();
    output_.str("");
    return said;
}

int PlayerOnLoop::shown(int video) const {
    const kit::Rectangle& placed = (video == 1 ? app_->getVideo1() : app_->getVideo2()).placed;
    for (const kit::DrawCall& call : recorder_.calls)
        if (call.kind == kit::DrawCall::Kind::image && call.rect.x == placed.x && call.rect.y == placed.y &&
            call.image)
            return testsupport::readBarcode(call.image->pixels());
    return -1;
}

}  // namespace hardening
