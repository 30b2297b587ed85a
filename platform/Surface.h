// A view of 32-bit 0x00RRGGBB pixels that a canvas draws on: a bitmap's, or a window's as its
// presenter hands them out.
#pragma once

#include <cstdint>

class TSurfaceTracker;

class TSurface {
public:
    TSurface() = default;
    // stride is in pixels. A tracker, when given, is kept up to date by every canvas call that
    // writes; every canvas on the same pixels must share it.
    TSurface(std::uint32_t* pixels, int width, int height, int stride, TSurfaceTracker* tracker = nullptr)
        : pixels_(pixels), width_(width), height_(height), stride_(stride), tracker_(tracker) {}

    std::uint32_t* Pixels() const { return pixels_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }
    TSurfaceTracker* Tracker() const { return tracker_; }

    bool operator==(const TSurface& o) const {
        return pixels_ == o.pixels_ && width_ == o.width_ && height_ == o.height_ && stride_ == o.stride_ &&
               tracker_ == o.tracker_;
    }
    bool operator!=(const TSurface& o) const { return !(*this == o); }

private:
    std::uint32_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    TSurfaceTracker* tracker_ = nullptr;
};
