#include "XDisplay.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Process.h"

namespace e2e {

using testsupport::ChildProcess;
using testsupport::LaunchOptions;
using testsupport::runProgram;
using testsupport::RunResult;
using testsupport::splitLines;

namespace {

constexpr double commandTimeout = 10.0;

LaunchOptions withTimeout(double seconds) {
    LaunchOptions options;
    options.timeoutSeconds = seconds;
    return options;
}

/// The Xvfb the tests started themselves, stopped at the end of the run.
std::unique_ptr<ChildProcess>& privateServer() {
    static std::unique_ptr<ChildProcess> server;
    return server;
}

/// Starts Xvfb on the first free display number; the name, or "".
std::string startPrivateServer() {
    namespace fs = std::filesystem;
    for (int number = 90; number < 110; ++number) {
        const std::string n = std::to_string(number);
        if (fs::exists("/tmp/.X" + n + "-lock") || fs::exists("/tmp/.X11-unix/X" + n)) continue;
        auto server = std::make_unique<ChildProcess>(
            std::vector<std::string>{"Xvfb", ":" + n, "-screen", "0", "1300x650x24", "-nolisten",
                                     "tcp", "-noreset"},
            LaunchOptions{});
        // The server is ready once its socket exists.
        for (int tries = 0; tries < 500 && server->running(); ++tries) {
            if (fs::exists("/tmp/.X11-unix/X" + n)) {
                privateServer() = std::move(server);
                return ":" + n;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return "";
}

/// One colour channel of an X pixel, scaled to 8 bits.
uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long top = mask >> shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / top);
}

bool xdotool(const std::vector<std::string>& args, std::string* out = nullptr) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const RunResult result = runProgram(argv, withTimeout(commandTimeout));
    if (out) *out = result.out;
    if (result.status != 0) {  // say which step of a test's input went wrong
        std::cerr << "xdotool";
        for (const std::string& a : args) std::cerr << " " << a;
        std::cerr << (result.status < 0 ? ": timed out" : ": failed") << "\n" << result.err;
    }
    return result.status == 0;
}

/// Reads "X=..", "Y=..", "WIDTH=..", "HEIGHT=.." from xdotool's --shell output.
std::optional<int> shellValue(const std::string& text, const std::string& name) {
    for (const std::string& line : splitLines(text))
        if (line.rfind(name + "=", 0) == 0) return std::atoi(line.c_str() + name.size() + 1);
    return std::nullopt;
}

}  // namespace

std::string testDisplay() {
    static const std::string name = [] {
        const char* given = std::getenv("DISPLAY");
        if (given && *given) return std::string(given);
        const std::string started = startPrivateServer();
        // Every child started from now on inherits it.
        if (!started.empty()) ::setenv("DISPLAY", started.c_str(), 1);
        return started;
    }();
    return name;
}

DisplayHold::DisplayHold() {
    const std::string name = testDisplay();
    if (name.empty()) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(display_ = XOpenDisplay(name.c_str())) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

DisplayHold::~DisplayHold() {
    if (display_) XCloseDisplay(display_);
}

std::optional<WindowPlace> findWindow(const std::string& title) {
    if (testDisplay().empty()) return std::nullopt;
    const RunResult search =
        runProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"},
                   withTimeout(commandTimeout));
    const std::vector<std::string> ids = splitLines(search.out);
    if (search.status != 0 || ids.empty()) return std::nullopt;

    WindowPlace place;
    place.id = ids.front();
    std::string geometry;
    if (!xdotool({"getwindowgeometry", "--shell", place.id}, &geometry)) return std::nullopt;
    const auto x = shellValue(geometry, "X"), y = shellValue(geometry, "Y");
    const auto w = shellValue(geometry, "WIDTH"), h = shellValue(geometry, "HEIGHT");
    if (!x || !y || !w || !h) return std::nullopt;
    place.origin = {*x, *y};
    place.size = {*w, *h};
    return place;
}

std::string windowName(const std::string& id) {
    std::string name;
    if (!xdotool({"getwindowname", id}, &name)) return "";
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

bool resizeWindow(const std::string& id, cv::Size size) {
    if (!xdotool({"windowsize", id, std::to_string(size.width), std::to_string(size.height)}))
        return false;
    // The server applies the new size shortly after; the program hears of it after that.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        std::string geometry;
        if (xdotool({"getwindowgeometry", "--shell", id}, &geometry) &&
            shellValue(geometry, "WIDTH") == size.width &&
            shellValue(geometry, "HEIGHT") == size.height)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// The X server handles one client's requests in order, so a click sent after a
// move by the same xdotool lands where the pointer went. (mousemove --sync is
// not used: it can miss a move that is already done and then wait forever.)
bool movePointer(cv::Point screen) {
    return xdotool({"mousemove", std::to_string(screen.x), std::to_string(screen.y)});
}

bool clickAt(cv::Point screen) {
    return xdotool({"mousemove", std::to_string(screen.x), std::to_string(screen.y), "click", "1"});
}

bool wheelAt(cv::Point screen, int steps) {
    // X reports the wheel as buttons 4 (up) and 5 (down).
    return xdotool({"mousemove", std::to_string(screen.x), std::to_string(screen.y), "click",
                    "--repeat", std::to_string(steps < 0 ? -steps : steps), "--delay", "30",
                    steps < 0 ? "5" : "4"});
}

bool pressKey(const std::string& keyName) { return xdotool({"key", keyName}); }

cv::Mat grabScreen() {
    const std::string name = testDisplay();
    if (name.empty()) return {};
    // A connection of its own for each grab: nothing stays open when the tests end.
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(name.c_str()), XCloseDisplay);
    if (!display) return {};
    const int screen = DefaultScreen(display.get());
    const int width = DisplayWidth(display.get(), screen),
              height = DisplayHeight(display.get(), screen);
    auto destroy = [](XImage* i) { XDestroyImage(i); };
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(display.get(), RootWindow(display.get(), screen), 0, 0, width, height, AllPlanes,
                  ZPixmap),
        destroy);
    if (!image) return {};

    cv::Mat bgr(height, width, CV_8UC3);
    const bool plain32 = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 &&
                         image->green_mask == 0xff00 && image->blue_mask == 0xff;
    for (int y = 0; y < height; ++y) {
        auto* row = bgr.ptr<cv::Vec3b>(y);
        const auto* words =
            reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = plain32 ? words[x] : XGetPixel(image.get(), x, y);
            row[x] = cv::Vec3b(channel(pixel, image->blue_mask), channel(pixel, image->green_mask),
                               channel(pixel, image->red_mask));
        }
    }
    return bgr;
}

}  // namespace e2e
