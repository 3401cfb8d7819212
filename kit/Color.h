#pragma once
#include <cstdint>

namespace kit {

/// An RGBA colour, 8 bits a channel, 255 meaning full intensity or opacity.
struct Color {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;

    constexpr Color() = default;
    constexpr Color(int red, int green, int blue, int alpha = 255)
        : r(clamp(red)), g(clamp(green)), b(clamp(blue)), a(clamp(alpha)) {}
    /// A grey of the given level.
    constexpr Color(int grey, int alpha) : Color(grey, grey, grey, alpha) {}
    /// The same red, green and blue with another alpha.
    constexpr Color(Color c, int alpha) : Color(c.r, c.g, c.b, alpha) {}

    friend constexpr bool operator==(Color x, Color y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend constexpr bool operator!=(Color x, Color y) { return !(x == y); }

private:
    static constexpr std::uint8_t clamp(int v) {
        return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
};

}  // namespace kit
