// The pictures behind the desktop's icons, as 0xAARRGGBB pixels, row by row.
#pragma once

#include <cstdint>
#include <vector>

// The window's own 32 x 32 icon.
std::vector<std::uint32_t> WindowIcon();

// A square picture halved in each direction, every 2 x 2 block averaged by its alpha.
std::vector<std::uint32_t> Halve(const std::vector<std::uint32_t>& pixels, int size);

// The program's start-up frame on a size x size screen at the given zoom, drawn by its own canvas on
// the headless backend, cut to the disc inscribed in the square: outside it transparent, its rim
// blended by how much of each pixel the disc covers.
std::vector<std::uint32_t> StartupDisc(int size, int zoom);
