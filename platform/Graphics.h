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

// A view of 32-bit 0x00RRGGBB pixels; stride is in pixels.
struct TSurface {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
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
    // Assigning a pen or brush copies its attributes; the canvas keeps no reference to it.
    class PenSlot {
    public:
        PenSlot& operator=(const TPen* source);
        TPen* operator->() { return &pen_; }
        const TPen* operator->() const { return &pen_; }
        const TPen& get() const { return pen_; }

    private:
        friend class TCanvas;
        explicit PenSlot(TCanvas* owner) : owner_(owner) {}
        TCanvas* owner_;
        TPen pen_;
    };
    class BrushSlot {
    public:
        BrushSlot& operator=(const TBrush* source);
        TBrush* operator->() { return &brush_; }
        const TBrush* operator->() const { return &brush_; }
        const TBrush& get() const { return brush_; }

    private:
        friend class TCanvas;
        BrushSlot() = default;
        TBrush brush_;
    };

    TCanvas() : Pen(this) {}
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
    TSurface target_;
    TCanvasObserver* observer_ = nullptr;
};

class TBitmap {
public:
    TBitmap() { Canvas = &canvas_; }
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // Resizing keeps the pixels of the overlapping part and makes new ones black.
    void SetWidth(int width);
    void SetHeight(int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    TCanvas* Canvas;

    const std::uint32_t* Pixels() const { return pixels_.data(); }
    std::uint32_t* Pixels() { return pixels_.data(); }
    TSurface Surface() { return TSurface{pixels_.data(), width_, height_, width_}; }

private:
    void Resize(int width, int height);
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
    TCanvas canvas_;
};
