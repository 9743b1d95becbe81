/*
 * Reads a regular file whole into a string, with the byte limit checked before opening and again
 * after each piece. The text is built in a local string and moved out only on success, so a failed
 * read sets `error` and leaves `text` as it was.
 */
#include "engine/core/text_file.hpp"

#include <fstream>
#include <system_error>

namespace engine {

bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& error, std::int64_t maxBytes) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = file.string() + ": cannot open file";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = file.string() + ": not a regular file";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > static_cast<std::uintmax_t>(maxBytes)) {
        error = file.string() + ": the file has " + std::to_string(size) + " bytes, more than the limit fileBytes=" +
                std::to_string(maxBytes);
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open file";
        return false;
    }
    // Straight into the string, in one piece when the file keeps its size; past that in pieces,
    // stopping past the limit: the file may grow while it is read.
    std::string out;
    std::size_t have = 0;
    // Asking for one byte more than the reported size makes the first read meet the end of the
    // file: for 100 bytes it asks for 101, gets 100, and the loop ends there. When the size is
    // unknown, the pieces are 64 KiB.
    for (std::size_t block = ec ? std::size_t{1} << 16 : static_cast<std::size_t>(size) + 1;; block = std::size_t{1} << 16) {
        out.resize(have + block);
        in.read(out.data() + have, static_cast<std::streamsize>(block));
        have += static_cast<std::size_t>(in.gcount());
        // Cuts off the part of the block that the read did not fill.
        out.resize(have);
        if (have > static_cast<std::uint64_t>(maxBytes)) {
            error = file.string() + ": the file has more bytes than the limit fileBytes=" + std::to_string(maxBytes);
            return false;
        }
        if (!in) break;
    }
    if (in.bad()) {
        error = file.string() + ": cannot read file";
        return false;
    }
    text = std::move(out);
    return true;
}

}  // namespace engine
