#include "platform/Presenter.h"

#include <algorithm>

namespace {

// Rows of a strip where the display reads the pixels from memory: rectangles that hug the changed
// tiles of 16 rows cost the X server at 3840x2160 0.6 times what bands of 32 rows from the leftmost
// to the rightmost changed tile cost, and the program little more. Rows of a strip where every pixel
// crosses a connection; a gap narrower than a request's header (24 bytes, 6 pixels) is cheaper to
// send than a second request.
constexpr int kHugRows = 16, kStripRows = 4, kStripGap = 6;

// Runs of marked tiles in a surface: at most every other tile of a row.
std::size_t TileRunsAtMost(int width, int height) {
    const std::size_t cols = static_cast<std::size_t>(width >> TDamage::kShiftX) + 1;
    const std::size_t rows = static_cast<std::size_t>(height >> TDamage::kShiftY) + 1;
    return (cols / 2 + 1) * rows;
}

} // namespace

void TPresenter::Track(int width, int height) {
    width_ = width;
    height_ = height;
    wholeNext_ = true;
    // Where pixels cross a connection, single pixels marked only where a frame really changed them.
    tracker_.ResetWindow(width, height, exact_);
    // Room for a large frame's rectangles, so that frames allocate nothing.
    rects_.reserve(exact_ ? static_cast<std::size_t>(height) / kStripRows * 64 + 64 : TileRunsAtMost(width, height));
    if (resendAtRest_) lastRects_.reserve(rects_.capacity());
}

void TPresenter::Present() {
    if (width_ <= 0 || height_ <= 0) return;
    // A frame cut short while it was composed in the lent pixels is not shown: the next whole one
    // is, with everything marked since.
    if (tracker_.Composing()) return;
    const bool whole = wholeNext_ || !tracker_.Tracking();
    if (whole)
        rects_.assign(1, TBandRect{0, 0, width_, height_});
    else if (exact_)
        StripRects(tracker_.Drawn(), &tracker_.Changed(), width_, height_, kStripRows, kStripGap, rects_);
    else if (tiles_) {
        rects_.clear();
        tracker_.Drawn().ForEachRun(width_, height_, &tracker_.Changed(), [this](int x0, int y0, int x1, int y1) {
            rects_.push_back(TBandRect{x0, y0, x1 - x0, y1 - y0});
        });
    }
    else
        HugRects(tracker_.Drawn(), &tracker_.Changed(), width_, height_, kHugRows, rects_);
    tracker_.Sent();
    wholeNext_ = false;
    // A whole frame is as good as a resend.
    const bool rested = Rested() && !whole;
    if (rested) rects_.assign(1, TBandRect{0, 0, width_, height_});
    if (!rects_.empty()) Send(rects_.data(), static_cast<int>(rects_.size()), whole || rested);
}

bool TPresenter::Rested() {
    if (!resendAtRest_) return false;
    const bool same = std::equal(rects_.begin(), rects_.end(), lastRects_.begin(), lastRects_.end(),
                                 [](const TBandRect& a, const TBandRect& b) {
                                     return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
                                 });
    if (!same) {
        same_ = 0;
        lastRects_.assign(rects_.begin(), rects_.end());
        return false;
    }
    // Once, until the rectangles change again.
    if (same_ >= kRestPresents) return false;
    return ++same_ == kRestPresents;
}
