#include "platform/win32/DibPresenter.h"

#include <algorithm>

TDibPresenter::TDibPresenter(HWND window, std::uint32_t background) : window_(window), background_(background) {
    // GDI reads the DIB section only while a frame is sent (BitBlt, then GdiFlush): the back buffer
    // may draw in it.
    tracker_.SetLends(true);
    // The class's own DC: kept for the window's life, so that a frame costs no GetDC.
    windowDc_ = GetDC(window_);
    memoryDc_ = CreateCompatibleDC(windowDc_);
}

TDibPresenter::~TDibPresenter() {
    tracker_.Reclaim();
    Release();
    if (memoryDc_) DeleteDC(memoryDc_);
    if (windowDc_) ReleaseDC(window_, windowDc_);
}

void TDibPresenter::Release() {
    if (dib_) {
        SelectObject(memoryDc_, previous_);
        DeleteObject(dib_);
    }
    dib_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = 0;
}

bool TDibPresenter::Fit() {
    RECT client;
    if (!window_ || !memoryDc_ || !GetClientRect(window_, &client)) return false;
    // The DIB is filled anew or replaced below.
    tracker_.Reclaim();
    const int w = client.right - client.left, h = client.bottom - client.top;
    // Minimised, the client area has no size: there is nowhere to draw until it is restored.
    if (w <= 0 || h <= 0) return false;
    if (w != width_ || h != height_) {
        Release();
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h; // top-down: row 0 first, as the canvas draws
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        dib_ = CreateDIBSection(windowDc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!dib_) return false;
        previous_ = SelectObject(memoryDc_, dib_);
        bits_ = static_cast<std::uint32_t*>(bits);
        width_ = w;
        height_ = h;
    }
    // GDI may still be reading the pixels for a copy it has queued.
    GdiFlush();
    std::fill(bits_, bits_ + static_cast<std::size_t>(w) * static_cast<std::size_t>(h), background_);
    Track(w, h);
    return true;
}

TSurface TDibPresenter::Surface() {
    if (!bits_) return TSurface{};
    return TSurface{bits_, width_, height_, width_, &tracker_};
}

void TDibPresenter::Send(const TBandRect* rects, int count, bool) {
    for (int i = 0; i < count; ++i)
        BitBlt(windowDc_, rects[i].x, rects[i].y, rects[i].w, rects[i].h, memoryDc_, rects[i].x, rects[i].y, SRCCOPY);
    // The copies are queued by GDI; the next frame writes the pixels they read.
    GdiFlush();
}
