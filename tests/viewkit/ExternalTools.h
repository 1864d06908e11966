#pragma once

#include <corekit/JVector.h>

#include <cstdint>
#include <string>
#include <vector>

// Reads a whole file; empty when it cannot be read.
JVector<unsigned char> ReadBytes(const std::string& path);

// An RGBA image as the fixture script writes it (PAM, tuple type RGB_ALPHA).
struct RgbaImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // red, green, blue, alpha
};
bool ReadPam(const std::string& path, RgbaImage& image);

// Runs a program with its arguments (no shell) and extra environment entries
// ("NAME=value"), its output written to outputPath; the exit status, or -1
// when it could not run.
int RunProgram(const std::vector<std::string>& arguments, const std::string& outputPath = "/dev/null",
               const std::vector<std::string>& environment = {});
