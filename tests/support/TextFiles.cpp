/*
 * Reads and writes whole files in binary mode, so bytes such as line ends pass through unchanged.
 */
#include "support/TextFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, so the file is flushed and closed when the statement ends.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
