/*
 * Builds the one-line text form of a TextureDesc, with its flags as 0 or 1 after size and format.
 */
#include "engine/gpu/texture_desc.hpp"

namespace engine {

std::string Describe(const TextureDesc& d) {
    std::string s = std::to_string(d.width) + "x" + std::to_string(d.height) + " ";
    s += FormatName(d.format);
    s += d.mips ? " mips=1" : " mips=0";
    s += d.randomWrite ? " rw=1" : " rw=0";
    s += d.srgb ? " srgb=1" : " srgb=0";
    return s;
}

}  // namespace engine
