// One buffer of XRGB8888 pixels (our 0x00RRGGBB, as they are) in memory shared with the compositor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/Damage.h"

struct wl_buffer;
struct wl_shm;

class TShmBuffer {
public:
    // Filled with `colour`; `released` is called when the compositor gives it back. Throws Exception
    // naming the cause when the memory cannot be had.
    TShmBuffer(wl_shm* shm, int width, int height, std::uint32_t colour, std::function<void()> released = {});
    ~TShmBuffer();
    TShmBuffer(const TShmBuffer&) = delete;
    TShmBuffer& operator=(const TShmBuffer&) = delete;

    wl_buffer* Buffer() const { return buffer_; }
    std::uint32_t* Row(int y) { return pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    // Attached and not yet given back: the compositor may read it at any time.
    bool busy = false;
    // Where it differs from our latest frame: what was sent since it was last attached.
    TDamage stale;

private:
    static void Released(void* data, wl_buffer*);
    std::function<void()> released_;
    int width_;
    std::size_t bytes_;
    std::uint32_t* pixels_ = nullptr;
    wl_buffer* buffer_ = nullptr;
};
