#include "platform/Presenter.h"

namespace {

// Rows of a band (a display reading from memory) and of a strip (one whose pixels cross a
// connection); a gap narrower than a request's header (24 bytes, 6 pixels) is cheaper to send than a
// second request.
constexpr int kBandRows = 32, kStripRows = 4, kStripGap = 6;

} // namespace

void TPresenter::Track(int width, int height) {
    width_ = width;
    height_ = height;
    wholeNext_ = true;
    // Where pixels cross a connection, single pixels marked only where a frame really changed them.
    tracker_.ResetWindow(width, height, exact_);
    // Room for a large frame's rectangles, so that frames allocate nothing.
    rects_.reserve(exact_ ? static_cast<std::size_t>(height) / kStripRows * 64 + 64
                          : static_cast<std::size_t>(height) / kBandRows + 2);
}

void TPresenter::Present() {
    if (width_ <= 0 || height_ <= 0) return;
    const bool whole = wholeNext_ || !damageTracking;
    if (whole)
        rects_.assign(1, TBandRect{0, 0, width_, height_});
    else if (exact_)
        StripRects(tracker_.drawn, &tracker_.changed, width_, height_, kStripRows, kStripGap, rects_);
    else
        BandRects(tracker_.drawn, &tracker_.changed, width_, height_, kBandRows, rects_);
    tracker_.Sent();
    wholeNext_ = false;
    if (!rects_.empty()) Send(rects_.data(), static_cast<int>(rects_.size()), whole);
}
