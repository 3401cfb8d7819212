/*
 * Holds the program's help wording as tables of control and action, and lays the two tables out as
 * aligned text. Each table is a local static, built on the first call and returned by reference,
 * so callers share one copy that lasts until the program ends. helpTable reads both through their
 * accessors, so a row added to either table appears in its text with no other change.
 */
#include "app/Controls.h"

#include <algorithm>

#include "app/Speeds.h"

namespace framepair {

const std::vector<ControlHelp>& keyHelp() {
    static const std::vector<ControlHelp> keys = {
        {"space", "play or pause both videos together"},
        {"d", "pause; when paused, one frame forward on both videos"},
        {"a", "pause; when paused, one frame back on both videos"},
        {"w", "next faster speed"},
        {"s", "next slower speed"},
        {"p", "show or hide the padding of the main panel's controls"},
        {"o", "line video 2 up with video 1: one offset, or a frame map across edits"},
        {"m", "show or hide the PSNR and SSIM of the frames shown and the PSNR strip"},
        {"n / b", "both videos to the lowest PSNR of the strip in the next / previous 10 seconds"},
        {"arrow keys", "move the slider under the pointer by one frame"},
        // Inspecting the pair
        {"f", "save both frames, the pair and the scopes shown as PNG files"},
        {"t", "switch the main timeline between moving by frames and moving in time"},
        // Several renditions of video 1: video 2 shows one at a time.
        {"Tab / Shift+Tab, 1 ... 9",
         "video 2 shows the next / previous rendition, or the one of that number"},
        {"e", "write the PSNR strip's report to framepair-report.html in the working folder"},
        {"g", "next scopes of both videos: none, waveform, vectorscope, histogram"},
        {"G", "scopes: zoomed part / whole frame"},
        // The views of the pictures, zoom and readout.
        {"v", "next view: side by side, wipe, difference"},
        {"[ / ]", "difference view: halve / double the amplification (1 to 64)"},
        {"r", "reset the zoom"},
        {"i", "show or hide the pixel readout under the pointer"},
        {"y", "next plane: the picture, Y, Cb or Cr alone as grey (R, G, B for RGB)"},
        {"c", "HDR video: next tone curve (mobius, hable, reinhard, clip, linear, none)"},
        {"Escape", "quit"},
    };
    return keys;
}

const std::vector<ControlHelp>& controlHelp() {
    // Unlike the key rows, one row here is computed: the speed row joins the first and last labels
    // of speeds(), so it follows a change of that list. front() and back() need the list to hold
    // at least one speed, and the labels are read once, on the first call.
    static const std::vector<ControlHelp> controls = {
        {"play under a video", "play or pause that video alone (not during main play)"},
        {"VIDEO 1 / VIDEO 2 slider", "show that frame of the video; sets its offset"},
        {"MAIN CONTROL play", "play or pause both videos together"},
        {"TIME slider", "move both videos by the same number of frames"},
        {speeds().front().label + " ... " + speeds().back().label, "playback speed"},
        {"ABOUT", "show or hide this help"},
        {"EXPORT FRAME", "write the three frame numbers to frames.txt"},
        // The pointer over the pictures.
        {"wheel over a picture", "zoom both pictures about the point under the pointer"},
        {"right-drag on a picture", "pan both zoomed pictures together"},
        {"pointer over the wipe", "moves the wipe's divider"},
    };
    return controls;
}

const std::string& purposeText() {
    static const std::string text =
        "framepair shows two videos side by side, frame by frame, to compare an encode "
        "with its source, two cameras of one take or two versions of an edit.";
    return text;
}

std::string helpTable() {
    size_t width = 0;
    // One width for both tables puts the actions of keys and controls in the same column. It
    // counts bytes, so a control with non-ASCII characters would get too little padding.
    for (const auto* table : {&keyHelp(), &controlHelp()})
        for (const ControlHelp& row : *table) width = std::max(width, row.control.size());
    std::string out = "Keys:\n";
    // width is the maximum over both tables, so the unsigned subtraction cannot wrap below zero.
    // With a width of 24, "space" gets 24 - 5 + 2 = 21 blanks, and the widest control still gets
    // two.
    for (const ControlHelp& row : keyHelp())
        out += "  " + row.control + std::string(width - row.control.size() + 2, ' ') + row.action +
               "\n";
    out += "Controls:\n";
    for (const ControlHelp& row : controlHelp())
        out += "  " + row.control + std::string(width - row.control.size() + 2, ' ') + row.action +
               "\n";
    return out;
}

}  // namespace framepair
