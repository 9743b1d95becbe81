/*
 * Writes files with a known byte pattern, reads each back with no limit given, at a limit equal to
 * its size and at one byte less, and finally tries to read a folder.
 */
#include "engine/core/text_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Files of every size around the read's block sizes come back byte for byte, and the size
// limit holds at its edge.
TEST(TextFile, ReadsEveryByteOfFilesOfAnySizeAndRefusesThosePastTheLimit) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("rivlo_text_file_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                   std::size_t{65537}, std::size_t{300001}}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        // The pattern repeats after 251 bytes, which does not divide 65536, so a block read twice
        // or out of place would change the text.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) % 251);
        const auto file = dir / ("f" + std::to_string(size));
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the read.
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
        std::string text = "old", error;
        ASSERT_TRUE(engine::ReadTextFile(file, text, error)) << error;
        EXPECT_EQ(text, bytes);
        ASSERT_TRUE(engine::ReadTextFile(file, text, error, static_cast<std::int64_t>(size))) << "at the limit";
        EXPECT_EQ(text, bytes);
        // An empty file has no smaller size to use as a limit.
        if (size > 0) {
            text = "kept";
            EXPECT_FALSE(engine::ReadTextFile(file, text, error, static_cast<std::int64_t>(size) - 1));
            EXPECT_NE(error.find("fileBytes"), std::string::npos) << error;
            EXPECT_EQ(text, "kept") << "a refused read leaves the text alone";
        }
    }
    std::string text, error;
    EXPECT_FALSE(engine::ReadTextFile(dir, text, error)) << "a folder is not read";
    std::filesystem::remove_all(dir);
}

}  // namespace
