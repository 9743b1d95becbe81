#pragma once
// The demo's generated height-stamp images: a round hill, a ridge, a crater and a mesa, as
// 16-bit greyscale images (0 = the stamp's bottom, 65535 its top). Each shape is a polynomial
// of the texel's position, zero at the image's edge, so the stamps blend into the ground and the
// codes are the same on every machine.
#include <cstdint>
#include <string>
#include <vector>

namespace stamps {

inline constexpr int kStampSize = 256;

struct StampImage {
    std::string name;                  // file stem, e.g. "round_hill"
    int size = kStampSize;             // size x size texels, row 0 first
    std::vector<std::uint16_t> codes;  // size² samples
};

std::vector<StampImage> AllStamps();

}  // namespace stamps
