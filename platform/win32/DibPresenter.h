// Frames through a DIB section: 32-bit pixels top-down, whose layout (blue in the lowest byte) is
// the program's own 0x00RRGGBB, so that frames are drawn straight into it; what changed is copied to
// the window with BitBlt from a memory DC.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Presenter.h"

class TDibPresenter final : public TPresenter {
public:
    // The window whose client area it fills (its class has its own DC), and the 0x00RRGGBB pixel
    // shown until a frame is drawn. It goes before the window does.
    TDibPresenter(HWND window, std::uint32_t background);
    ~TDibPresenter() override;
    TDibPresenter(const TDibPresenter&) = delete;
    TDibPresenter& operator=(const TDibPresenter&) = delete;

    bool Fit() override;
    TSurface Surface() override;

protected:
    void Send(const TBandRect* rects, int count, bool whole) override;

private:
    void Release();
    HWND window_;
    HDC windowDc_ = nullptr, memoryDc_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    std::uint32_t background_;
    int width_ = 0, height_ = 0;
};
