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
    // Read in pieces and stop past the limit: the file may grow while it is read.
    std::string out;
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        out.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (out.size() > static_cast<std::uint64_t>(maxBytes)) {
            error = file.string() + ": the file has more bytes than the limit fileBytes=" + std::to_string(maxBytes);
            return false;
        }
    }
    if (in.bad()) {
        error = file.string() + ": cannot read file";
        return false;
    }
    text = std::move(out);
    return true;
}

}  // namespace engine
