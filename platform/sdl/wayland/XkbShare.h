// SDL 2.26 compiles every keyboard map the compositor sends, with a compose table for the locale,
// and never frees the ones before: sway sends the same map again after each change of its output,
// about 240 kB each time (the map and the table about half each). XkbShare.cpp puts its own
// libxkbcommon constructors for those two objects in front of the library's, in every program on
// the SDL backend: the same input as before gives the object compiled before, with a new
// reference. Both are immutable once made, so sharing them is safe whoever asks.
#pragma once

#include <cstddef>

// How many distinct maps, and how many compose tables, are kept to be shared. A desktop has one or
// two layouts and one locale; beyond these each call compiles as the library would.
constexpr std::size_t kXkbSharedMost = 4;
