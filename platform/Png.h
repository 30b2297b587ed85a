// Reading and writing pixel buffers as 8-bit PNG files: 0x00RRGGBB as RGB (screenshots, golden
// frames), and 0xAARRGGBB with its alpha channel (the desktop's icons).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB (0xAARRGGBB from ReadPngArgb), row by row, stride == width
};

// Returns false and sets *error (when given) on failure.
bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height, int stride,
              std::string* error = nullptr);
bool ReadPng(const std::string& path, TImage& image, std::string* error = nullptr);

// The same with alpha: 0xAARRGGBB, straight (not premultiplied). A file without transparency reads
// as opaque.
bool WritePngArgb(const std::string& path, const std::uint32_t* pixels, int width, int height, int stride,
                  std::string* error = nullptr);
bool ReadPngArgb(const std::string& path, TImage& image, std::string* error = nullptr);

// A PNG file's bytes for 0xAARRGGBB pixels (an icon's pictures); empty when there are no pixels.
std::vector<std::uint8_t> EncodePngArgb(const std::uint32_t* pixels, int width, int height, int stride);
