// The drawing layer: pens, brushes, a canvas that rasterises into a 32-bit pixel buffer, and the
// off-screen bitmap.
//
// Pixel rules (all coordinates are pixel centres; everything is clipped to the target, however far
// outside the coordinates lie):
// - FillRect fills Left <= x < Right, Top <= y < Bottom with the brush; a clear brush fills nothing.
// - Ellipse outlines, with a 1-pixel pen, the ellipse inscribed in the box from (x1, y1) up to but not
//   including (x2, y2): centre ((x1 + x2 - 1) / 2, (y1 + y2 - 1) / 2) and semi-axes
//   ((|x2 - x1| - 1) / 2, (|y2 - y1| - 1) / 2), in real numbers. The outline is 8-connected and each of
//   its pixels lies within about half a pixel of the ideal curve. An empty box draws nothing. A solid
//   brush fills the inside; a clear brush fills nothing.
// - Arc draws the same outline, counter-clockwise as seen on the screen (y grows downward), from
//   where the ray from the box's centre through (x3, y3) meets it to where the ray through (x4, y4)
//   meets it. Equal start and end directions draw the whole ellipse.
// - PolyBezier draws cubic curves through its points (1 + 3k of them), with no gaps, every pixel
//   within one pixel of the true curve, end points included.
// - Draw copies a bitmap's pixels with its top-left corner at (x, y).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Surface.h"
#include "platform/SurfaceTracker.h"
#include "platform/Types.h"

class TPen {
public:
    TColor Color = clBlack;
    int Width = 1;
    void Assign(const TPen& source) {
        Color = source.Color;
        Width = source.Width;
    }
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush {
public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    void Assign(const TBrush& source) {
        Color = source.Color;
        Style = source.Style;
    }
};

// While one that is on lives, canvas calls are seen by observers but draw and copy nothing: frames
// of a window that nobody can see still run (the picture keeps turning) without costing their
// pixels. Pixels and their bookkeeping stay as the last drawn frame left them, so the next frame
// takes up from there. It holds for every canvas, since a frame draws on bitmaps the framework does
// not know of; one thread draws, so none is locked.
class TDrawingPause {
public:
    explicit TDrawingPause(bool on) : on_(on) { paused_ += on_; }
    ~TDrawingPause() { paused_ -= on_; }
    TDrawingPause(const TDrawingPause&) = delete;
    TDrawingPause& operator=(const TDrawingPause&) = delete;
    static bool Paused() { return paused_ > 0; }

private:
    int on_;
    static int paused_;
};

// Sees every call made on a canvas, before it is carried out (the replay tool's trace).
class TCanvasObserver {
public:
    virtual ~TCanvasObserver() = default;
    virtual void PenAssigned(const TPen& pen) = 0;
    virtual void FillRectCalled(const TRect& rect) = 0;
    virtual void EllipseCalled(int x1, int y1, int x2, int y2) = 0;
    virtual void ArcCalled(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
    virtual void PolyBezierCalled(const TPoint* points, int count) = 0;
};

class TBitmap;

class TCanvas {
public:
    // Assigning a pen or brush copies its attributes; the canvas keeps no reference to it. Only pens
    // are reported to the observer (the trace lists colours of outlines, not of fills).
    template <class T, bool Reported>
    class Slot {
    public:
        Slot& operator=(const T* source) {
            if (!source) return *this;
            if constexpr (Reported) {
                if (owner_->observer_) owner_->observer_->PenAssigned(*source);
            }
            value_.Assign(*source);
            return *this;
        }
        T* operator->() { return &value_; }
        const T* operator->() const { return &value_; }
        const T& get() const { return value_; }

    private:
        friend class TCanvas;
        explicit Slot(TCanvas* owner) : owner_(owner) {}
        TCanvas* owner_;
        T value_;
    };
    using PenSlot = Slot<TPen, true>;
    using BrushSlot = Slot<TBrush, false>;

    TCanvas() : Pen(this), Brush(this) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    PenSlot Pen;
    BrushSlot Brush;

    void FillRect(const TRect& rect);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // Points[0 .. pointsHigh]: one cubic curve per three points after the first.
    void PolyBezier(const TPoint* points, int pointsHigh);
    void Draw(int x, int y, const TBitmap* source);

    // Where the canvas draws; an empty surface draws nothing.
    void SetTarget(const TSurface& target) { target_ = target; }
    const TSurface& Target() const { return target_; }
    void SetObserver(TCanvasObserver* observer) { observer_ = observer; }

private:
    void Touch() {
        // Pixels lent to a bitmap are the window's alone again before anyone else writes them.
        if (TSurfaceTracker* t = target_.Tracker()) t->Writing();
    }
    TSurface target_;
    TCanvasObserver* observer_ = nullptr;
};

class TBitmap final : private TBorrower {
public:
    TBitmap() { Canvas = &canvas_; }
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    ~TBitmap();

    // Resizing keeps the pixels of the overlapping part and makes new ones black.
    void SetWidth(int width);
    void SetHeight(int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    TCanvas* Canvas;

    // The pixels, width a row. They may live in a window's memory that was lent to the bitmap
    // (SurfaceTracker.h), and move back when the window takes it back.
    const std::uint32_t* Pixels() const { return at_; }
    // The pixels taken for writing: whatever is written through them is unknown to the canvas, so
    // the next clear and the next copy cover the whole bitmap. Write before the next canvas call, not
    // after it. Reading goes through Pixels(), which costs nothing later.
    std::uint32_t* WritablePixels() {
        // Not in a window's memory: what is written here must not show before it is copied there.
        if (lender_) lender_->Reclaim();
        Forget();
        return at_;
    }
    TSurface Surface() {
        if (lender_) lender_->Reclaim();
        Forget();
        return OwnSurface();
    }

private:
    friend class TCanvas;
    void Resize(int width, int height);
    void Forget();
    // Copies the bitmap onto `target` at (x, y), or finds it there already (drawn in its pixels).
    void CopyOnto(const TSurface& target, int x, int y);
    // Draws on in the pixels of `window`, which now hold a copy of this bitmap.
    void Borrow(const TSurface& window);
    // Copied onto the window's pixels it draws in: they hold this frame now.
    void Shown() { writesShown_ = tracker_.Writes(); }
    void GiveBack(bool keep) override;
    bool Composing() const override { return tracker_.Writes() != writesShown_; }
    TSurface OwnSurface() { return TSurface{at_, width_, height_, width_, &tracker_}; }
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
    // Where the pixels are: pixels_, or the memory of the window whose tracker is lender_.
    std::uint32_t* at_ = nullptr;
    TSurfaceTracker* lender_ = nullptr;
    unsigned long writesShown_ = 0;
    // What the bitmap knows of its pixels is bookkeeping, not content: copying it out updates it.
    mutable TSurfaceTracker tracker_;
    TCanvas canvas_;
};
