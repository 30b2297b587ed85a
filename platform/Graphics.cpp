#include "platform/Graphics.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/Raster.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using i64 = std::int64_t;

} // namespace

int TDrawingPause::paused_ = 0;

void TCanvas::FillRect(const TRect& rect) {
    if (observer_) observer_->FillRectCalled(rect);
    if (TDrawingPause::Paused() || Brush.get().Style != bsSolid) return;
    const Plotter p(target_, Brush.get().Color);
    if (p.Empty()) return;
    const i64 x0 = std::max<i64>(rect.Left, 0), x1 = std::min<i64>(rect.Right, p.width) - 1;
    const i64 y0 = std::max<i64>(rect.Top, 0), y1 = std::min<i64>(rect.Bottom, p.height) - 1;
    if (x0 > x1 || y0 > y1) return;
    Touch();
    // The whole surface in one colour: the tracker knows what it need not fill again.
    if (target_.Tracker() && x0 == 0 && y0 == 0 && x1 == p.width - 1 && y1 == p.height - 1)
        return target_.Tracker()->ClearTo(target_, p.colour);
    for (i64 y = y0; y <= y1; ++y) p.Span(y, x0, x1);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (observer_) observer_->EllipseCalled(x1, y1, x2, y2);
    if (TDrawingPause::Paused()) return;
    const Plotter pen(target_, Pen.get().Color);
    if (pen.Empty() || x1 == x2 || y1 == y2) return;
    Touch();
    const Plotter fill(target_, Brush.get().Color);
    RasterEllipse(x1, y1, x2, y2, pen, Brush.get().Style == bsSolid ? &fill : nullptr);
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (observer_) observer_->ArcCalled(x1, y1, x2, y2, x3, y3, x4, y4);
    if (TDrawingPause::Paused()) return;
    const Plotter pen(target_, Pen.get().Color);
    if (pen.Empty() || x1 == x2 || y1 == y2) return;
    Touch();
    RasterArc(x1, y1, x2, y2, x3, y3, x4, y4, pen);
}

void TCanvas::PolyBezier(const TPoint* points, int pointsHigh) {
    if (observer_) {
        // The trace lists the points themselves: pointsHigh + 1 of them.
        const int count = pointsHigh < 0 ? 0 : pointsHigh == INT_MAX ? INT_MAX : pointsHigh + 1;
        observer_->PolyBezierCalled(points, count);
    }
    if (TDrawingPause::Paused()) return;
    const Plotter pen(target_, Pen.get().Color);
    if (pen.Empty() || !points || pointsHigh < 3) return;
    Touch();
    RasterBezier(points, pointsHigh, pen);
}

void TCanvas::Draw(int x, int y, const TBitmap* source) {
    if (TDrawingPause::Paused() || !source || !target_.Pixels() || source->Width() <= 0 || source->Height() <= 0) return;
    // The framework's Draw takes the bitmap as const, but a copy onto a window that lends its pixels
    // moves where the bitmap draws next (Borrow), which is more than bookkeeping.
    const_cast<TBitmap&>(*source).CopyOnto(target_, x, y);
}

void TBitmap::CopyOnto(const TSurface& target, int x, int y) {
    TSurfaceTracker* t = target.Tracker();
    const bool whole = x == 0 && y == 0 && target.Width() == width_ && target.Height() == height_ && target.Stride() == width_;
    if (t && t->TakeLentFrame(this, tracker_, target, whole)) {
        Shown();
        return;
    }
    tracker_.CopyOnto(at_, width_, height_, target, x, y);
    // The window's pixels now hold the bitmap: it may draw its next frames there.
    if (t && t->Copied(whole, lender_ != nullptr)) Borrow(target);
}

TBitmap::~TBitmap() {
    // The window's pixels stay the window's.
    if (lender_) lender_->LoanEnded();
}

void TBitmap::Borrow(const TSurface& window) {
    at_ = window.Pixels();
    lender_ = window.Tracker();
    lender_->LendTo(this);
    Shown();
    canvas_.SetTarget(OwnSurface());
}

void TBitmap::GiveBack(bool keep) {
    if (keep) {
        std::copy_n(at_, pixels_.size(), pixels_.begin());
    } else {
        // The picture went with the window's memory: the next clear and copy must cover everything.
        Forget();
    }
    at_ = pixels_.data();
    lender_ = nullptr;
    canvas_.SetTarget(OwnSurface());
}

void TBitmap::SetWidth(int width) { Resize(width, height_); }

void TBitmap::SetHeight(int height) { Resize(width_, height); }

void TBitmap::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width != width_ || height != height_) {
        if (lender_) lender_->Reclaim();
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
        const int w = std::min(width, width_), h = std::min(height, height_);
        for (int y = 0; y < h; ++y)
            std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_, w,
                        pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
        pixels_.swap(pixels);
        at_ = pixels_.data();
        width_ = width;
        height_ = height;
        tracker_.Reset(width, height);
    }
    canvas_.SetTarget(OwnSurface());
}

void TBitmap::Forget() {
    // Cheap, since some callers take the writable pixels once per pixel.
    tracker_.Forget();
}
