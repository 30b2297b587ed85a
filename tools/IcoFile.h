// Windows icon files (.ico): several square pictures of one icon, each 0xAARRGGBB row by row.
// Pictures up to 128 px are stored as 32-bit bitmaps with their mask, which every Windows reader
// takes; 256 px as PNG, as Windows stores its large icons.
#pragma once

#include <cstdint>
#include <vector>

struct TIcoPicture {
    int size = 0; // 1 to 256 pixels a side
    std::vector<std::uint32_t> argb;
};

// The file's bytes; empty when a picture's size is out of range or its pixels do not match it.
std::vector<std::uint8_t> IcoFile(const std::vector<TIcoPicture>& pictures);
