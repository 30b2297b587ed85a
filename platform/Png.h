// Reading and writing 0x00RRGGBB pixel buffers as 8-bit RGB PNG files (screenshots, golden frames).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, row by row, stride == width
};

// Returns false and sets *error (when given) on failure.
bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height, int stride,
              std::string* error = nullptr);
bool ReadPng(const std::string& path, TImage& image, std::string* error = nullptr);
