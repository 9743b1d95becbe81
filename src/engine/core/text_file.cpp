#include "engine/core/text_file.hpp"

#include <fstream>
#include <sstream>

namespace engine {

bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open file";
        return false;
    }
    std::stringstream s;
    s << in.rdbuf();
    if (in.bad()) {
        error = file.string() + ": cannot read file";
        return false;
    }
    text = s.str();
    return true;
}

}  // namespace engine
