#include "platform/sdl/SdlPresenters.h"

bool TSdlSurfacePresenter::Usable(const SDL_Surface* s) {
    return s->format->format == SDL_PIXELFORMAT_RGB888 && s->pitch % 4 == 0 && !SDL_MUSTLOCK(s);
}

bool TSdlSurfacePresenter::Fit() {
    // Asking for the surface frees the old one's memory when SDL makes it anew.
    tracker_.Reclaim();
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

bool TSdlSurfacePresenter::Stale() {
    if (surface_ && tracker_.Lent()) {
        // Asking SDL for the surface would free the memory the back buffer draws in if SDL makes it
        // anew, which it does once the window's size in pixels changed (a SIZE_CHANGED, which
        // refits, follows): until then the surface stands.
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        if (w == surface_->w && h == surface_->h) return false;
        tracker_.Reclaim();
    }
    return SDL_GetWindowSurface(window_) != surface_;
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
