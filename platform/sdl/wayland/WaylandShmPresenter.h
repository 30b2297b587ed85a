// Frames on wl_shm buffers of our own: only what changed is copied and damaged, a still picture
// commits nothing, and a frame goes to the compositor only once it has shown the one before (its
// frame callback): one drawn meanwhile waits, and a later one takes its place, so that the compositor
// is sent no frame it would not show.
// The buffers go on a sub-surface that covers the window SDL made, not on the window's own surface:
// SDL damages the whole of that surface every time the compositor has shown it, which would have every
// commit there repaint everything. The window's surface holds one buffer of the background colour;
// the sub-surface above it takes no input, so the pointer and the keyboard stay the window's.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Presenter.h"
#include "platform/sdl/wayland/ShmBuffer.h"
#include "platform/sdl/wayland/WaylandClient.h"

struct wl_callback;
struct wl_subsurface;
struct wl_surface;
struct wp_viewport;

class TWaylandShmPresenter final : public TBufferedPresenter {
public:
    // `window` is the window's own surface; `size` tells the window's size as it is now.
    TWaylandShmPresenter(TWaylandClient& client, wl_surface* window, std::function<TWaylandSize()> size,
                         std::uint32_t background);
    ~TWaylandShmPresenter() override;
    bool Fit() override;
    // The compositor has not shown our last frame for a while: it is not showing the window.
    bool Unanswered() const;

private:
    void Send(const TBandRect* rects, int count, bool whole) override;
    // Hands the frame held back to the compositor, if it has shown the one before and a buffer is free.
    void Commit();
    // Marks in changed_ (clear) what our frame changed on the screen; false if nothing.
    bool Differences();
    static void FrameShown(void* data, wl_callback* callback, std::uint32_t);

    TWaylandClient& client_;
    wl_surface* window_;
    std::function<TWaylandSize()> size_;
    TWaylandSize fitted_;
    wl_surface* surface_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    std::unique_ptr<TShmBuffer> windowBuffer_;
    std::vector<std::unique_ptr<TShmBuffer>> frames_;
    // Where the frames sent since the last commit were drawn anew, and where they differ from the
    // last buffer committed (scratch).
    TDamage sent_, changed_;
    // The next commit sends everything (after a fit or an exposure).
    bool whole_ = true;
    // A frame was sent and not yet committed.
    bool held_ = false;
    // The buffer committed last: it holds the frame the compositor shows.
    TShmBuffer* last_ = nullptr;
    std::vector<TBandRect> rects_;
    wl_callback* shown_ = nullptr;
    std::chrono::steady_clock::time_point committedAt_;
};
