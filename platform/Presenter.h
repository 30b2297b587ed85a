// One way of putting the window's pixels on the screen: an X11 window surface drawn into directly, a
// buffer converted as it is sent, a streaming texture, wl_shm buffers, a DIB section. A backend picks
// one and hands the program its surface; what is sent is decided here, for all of them: after a fit
// or an exposure everything, otherwise the rectangles of what the frames changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/DamageRects.h"
#include "platform/SurfaceTracker.h"

class TPresenter {
public:
    virtual ~TPresenter() = default;

    // Takes the window's size in pixels as it is now: a new surface or buffer, showing the
    // background colour until a frame is drawn, and sent whole next. False when there is none yet
    // (the window has no surface at the moment); the backend asks again before the next frame.
    virtual bool Fit() = 0;
    // Where the next frame is drawn; empty while there is nowhere. Its tracker is this presenter's.
    virtual TSurface Surface() = 0;
    // Whether the surface handed out is no longer the window's (it was replaced behind our back):
    // then the next frame must Fit first, and nothing drawn in the old one is sent.
    virtual bool Stale() { return false; }

    // Sends what the frames changed since the last present; everything after a fit or SendWhole.
    void Present();
    // The display lost what was shown (an exposure): the next present sends everything.
    void SendWhole() { wholeNext_ = true; }
    // Sends only what changed, hugging it (a display whose every pixel sent crosses a connection), or
    // the changed tiles of each strip of rows joined where they touch (one that reads the pixels from
    // memory).
    void SetExact(bool exact) { exact_ = exact; }
    // Sends the marked tiles themselves, run by run: for a presenter that finds out what really
    // changed before it tells the display.
    void SetTiles(bool tiles) { tiles_ = tiles; }
    // Sends everything once when the picture has come to rest: a compositing manager that missed
    // some of what was sent would otherwise show it wrong for as long as the picture rests. At rest
    // a frame sends what the one before sent (the tiles drawn again, or nothing), kRestPresents
    // presents in a row.
    void SetResendAtRest(bool resend) { resendAtRest_ = resend; }
    static constexpr int kRestPresents = 30;

    int Width() const { return width_; }
    int Height() const { return height_; }

protected:
    // The surface now has this size: nothing of what was there before counts as shown.
    void Track(int width, int height);
    // Puts these rectangles (all within the surface) on the screen; `whole` when they cover it.
    virtual void Send(const TBandRect* rects, int count, bool whole) = 0;
    TSurfaceTracker tracker_;

private:
    bool Rested();
    std::vector<TBandRect> rects_, lastRects_;
    int width_ = 0, height_ = 0;
    bool wholeNext_ = true, exact_ = false, tiles_ = false, resendAtRest_ = false;
    // Presents in a row that sent lastRects_ again, up to kRestPresents.
    int same_ = 0;
};

// A presenter whose frames are drawn into a buffer of its own and copied out as they are sent.
class TBufferedPresenter : public TPresenter {
public:
    // The buffer is read only while frames are sent: the back buffer may draw in it.
    explicit TBufferedPresenter(std::uint32_t background) : background_(background) { tracker_.SetLends(true); }
    ~TBufferedPresenter() override { tracker_.Reclaim(); }
    TSurface Surface() override {
        return TSurface{pixels_.data(), Width(), Height(), Width(), &tracker_};
    }
    const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

protected:
    // A buffer of this size showing the background, sent whole next.
    void Allocate(int width, int height) {
        tracker_.Reclaim();
        pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background_);
        Track(width, height);
    }
    const std::uint32_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * Width(); }
    std::uint32_t background_;

private:
    std::vector<std::uint32_t> pixels_;
};
