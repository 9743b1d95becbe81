/*
 * Writes and reads 16-bit greyscale PNGs, reporting problems as text instead of throwing libpng's
 * errors. Both functions open the file, create the libpng structs, run the libpng calls inside
 * Guarded and then destroy the structs, whether or not the calls succeeded. Samples pass directly
 * between the caller's vector layout and libpng, one row at a time.
 */
#include "png_gray16.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace stamps {

namespace {

struct File {
    std::FILE* fp;
    ~File() {
        if (fp) std::fclose(fp);
    }
};

// Runs libpng calls; false when libpng reported an error (it longjmps back here). No local of
// this frame changes between setjmp and a longjmp.
template <class Body>
bool Guarded(png_structp png, Body&& body) {
    // A direct call returns 0; a libpng error returns here with another value. The jump runs no
    // destructors, so a body must not hold strings or vectors of its own across a libpng call.
    // Both bodies keep such data in the calling function.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    body();
    return true;
}

}  // namespace

std::string WriteGray16(const std::filesystem::path& file, int width, int height, const std::vector<std::uint16_t>& samples) {
    // The row pointers below rely on this size. Checking before the open also matters because "wb"
    // empties an existing file.
    if (samples.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return file.string() + ": " + std::to_string(samples.size()) + " samples for " + std::to_string(width) + " x " +
               std::to_string(height);
    File f{std::fopen(file.c_str(), "wb")};
    if (!f.fp) return file.string() + ": cannot write";
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool ok = png && info && Guarded(png, [&] {
        png_init_io(png, f.fp);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 16, PNG_COLOR_TYPE_GRAY,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Set after the header is written and before the first row, so it applies to all rows:
        // 0x1234 lies in memory as 34 12 and is stored as 12 34.
        png_set_swap(png);  // the samples are in host (little-endian) order; PNG holds big-endian
        for (int y = 0; y < height; ++y)
            png_write_row(png, reinterpret_cast<png_const_bytep>(samples.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width)));
        png_write_end(png, nullptr);
    });
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a full disk may show up only here. The pointer is then
    // cleared to keep ~File from closing it twice.
    const bool closed = std::fclose(f.fp) == 0;
    f.fp = nullptr;
    return ok && closed ? std::string() : file.string() + ": writing the PNG failed";
}

Gray16 ReadGray16(const std::filesystem::path& file) {
    Gray16 out;
    File f{std::fopen(file.c_str(), "rb")};
    if (!f.fp) {
        out.error = file.string() + ": missing";
        return out;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        out.error = file.string() + ": cannot read";
        return out;
    }
    const bool read = Guarded(png, [&] {
        png_init_io(png, f.fp);
        png_read_info(png, info);
        const int bits = png_get_bit_depth(png, info);
        const int type = png_get_color_type(png, info);
        // This is no libpng error, so the body returns normally and Guarded gives true. That keeps
        // this more exact message from being replaced below.
        if (bits != 16 || type != PNG_COLOR_TYPE_GRAY) {
            out.error = file.string() + ": not a 16-bit greyscale PNG";
        } else {
            out.width = static_cast<int>(png_get_image_width(png, info));
            out.height = static_cast<int>(png_get_image_height(png, info));
            png_set_swap(png);
            out.samples.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
            for (int y = 0; y < out.height; ++y)
                png_read_row(png, reinterpret_cast<png_bytep>(out.samples.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width)),
                             nullptr);
            png_read_end(png, nullptr);
        }
    });
    // Rows may already have been filled when libpng jumped out, so the result is reset to 0 x 0
    // with no samples.
    if (!read) {
        out = Gray16{};
        out.error = file.string() + ": not a readable PNG";
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

}  // namespace stamps
