#pragma once

#include <cstring>

namespace video {

// A damaged file can leave a number outside an FFmpeg enum's range in a frame's field;
// loading it as the enum would be undefined, so the field is read as the int it is.
template <typename Enum>
int numberIn(const Enum& field) {
    static_assert(sizeof(Enum) == sizeof(int));
    int number = 0;
    std::memcpy(&number, &field, sizeof number);
    return number;
}

}  // namespace video
