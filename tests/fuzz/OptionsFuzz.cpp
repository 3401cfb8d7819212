// Fuzz target: any bytes as a command line (arguments separated by NUL bytes),
// read by the program's option parser.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

bool printable(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    const framepair::ParsedOptions parsed = framepair::parseOptions(args);
    const framepair::Options& o = parsed.options;
    if (!parsed.error.empty()) {
        // The message is one line the terminal shows as it is.
        check(printable(parsed.error), "the error message is not one plain line");
        return 0;
    }
    check(o.frames >= 1, "fewer than one frame before the snapshot");
    check(o.video1.empty() == o.video2.empty(), "one video named without the other");
    if (o.startFrames)
        check(o.startFrames->first >= 0 && o.startFrames->second >= 0, "a negative start frame");
    if (!o.snapshotPath.empty()) check(o.snapshotPath.size() >= 4, "a snapshot name without .png");
    return 0;
}
