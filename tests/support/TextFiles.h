#pragma once

#include <string>

// A file's bytes as they are on the disk; empty when it cannot be read.
std::string ReadText(const std::string& path);
// Replaces the file's bytes with text, making its folder first.
void WriteText(const std::string& path, const std::string& text);
