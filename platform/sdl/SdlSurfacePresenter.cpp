#include "platform/sdl/SdlPresenters.h"

bool TSdlSurfacePresenter::Usable(const SDL_Surface* s) {
    return s->format->format == SDL_PIXELFORMAT_RGB888 && s->pitch % 4 == 0 && !SDL_MUSTLOCK(s);
}

bool TSdlSurfacePresenter::Fit() {
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) return false;
    if (!Usable(surface_)) {
        surface_ = nullptr;
        unusable_ = true;
        return false;
    }
    SDL_FillRect(surface_, nullptr, background_);
    Track(surface_->w, surface_->h);
    return true;
}

TSurface TSdlSurfacePresenter::Surface() {
    if (!surface_) return TSurface{};
    return TSurface{static_cast<std::uint32_t*>(surface_->pixels), surface_->w, surface_->h, surface_->pitch / 4,
                    &tracker_};
}

void TSdlSurfacePresenter::Send(const TBandRect* rects, int count, bool whole) {
    if (whole) SDL_UpdateWindowSurface(window_);
    else SDL_UpdateWindowSurfaceRects(window_, AsSdlRects(rects), count);
}
