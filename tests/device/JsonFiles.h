#pragma once

#include <string>

// The whole file without its final line break; empty when it cannot be read.
std::string ReadTextFile(const std::string& path);
// What `jq -cS .` prints for the file, without the final line break.
std::string RunJqCompactSorted(const std::string& path);
