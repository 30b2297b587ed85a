// The three ways SDL can put our frames on the screen, one a file:
// - the window's own surface, drawn into directly (X11; shared memory with the server where it can be);
// - our own buffer, converted into the window's surface as it is sent (a surface in another format);
// - our own buffer, sent to a streaming texture and drawn by a renderer (no usable window surface:
//   an X server of depth 30 or 8). Wayland has presenters of its own (platform/sdl/wayland/).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/Presenter.h"

class TSdlSurfacePresenter final : public TPresenter {
public:
    // SDL sends the surface with XShmPutImage and waits for the server (XSync), or with XPutImage,
    // which carries the pixels: once a send returns nothing reads them, and the back buffer may
    // draw in them.
    TSdlSurfacePresenter(SDL_Window* window, std::uint32_t background) : window_(window), background_(background) {
        tracker_.SetLends(true);
    }
    ~TSdlSurfacePresenter() override { tracker_.Reclaim(); }
    // Whether a window surface can be drawn into as it is: our pixel format, whole pixels a row.
    static bool Usable(const SDL_Surface* surface);
    // False also when the surface is no longer Usable (a change of visual): then this way is done.
    bool Fit() override;
    TSurface Surface() override;
    // SDL replaces the surface when the window changes size; asking costs nothing otherwise.
    bool Stale() override;
    bool Unusable() const { return unusable_; }

private:
    void Send(const TBandRect* rects, int count, bool whole) override;
    SDL_Window* window_;
    std::uint32_t background_;
    SDL_Surface* surface_ = nullptr;
    bool unusable_ = false;
};

class TSdlConvertedPresenter final : public TBufferedPresenter {
public:
    TSdlConvertedPresenter(SDL_Window* window, std::uint32_t background)
        : TBufferedPresenter(background), window_(window) {}
    ~TSdlConvertedPresenter() override;
    bool Fit() override;

private:
    void Send(const TBandRect* rects, int count, bool whole) override;
    SDL_Window* window_;
    SDL_Surface* own_ = nullptr; // our buffer as SDL sees it
};

class TSdlTexturePresenter final : public TBufferedPresenter {
public:
    // Takes the renderer over.
    TSdlTexturePresenter(SDL_Renderer* renderer, std::uint32_t background)
        : TBufferedPresenter(background), renderer_(renderer) {}
    ~TSdlTexturePresenter() override;
    // Throws Exception when no texture of the window's size can be made.
    bool Fit() override;

private:
    void Send(const TBandRect* rects, int count, bool whole) override;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
};

// TBandRect has SDL_Rect's layout, so rectangles are handed to SDL as they are.
inline const SDL_Rect* AsSdlRects(const TBandRect* rects) {
    static_assert(sizeof(TBandRect) == sizeof(SDL_Rect), "band rectangles are handed to SDL as they are");
    return reinterpret_cast<const SDL_Rect*>(rects);
}
