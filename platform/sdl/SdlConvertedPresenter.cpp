/*
 * Wraps the buffer's pixels as an SDL surface in Fit, then blits each sent rectangle into the
 * window's surface, where SDL converts the format.
 */
#include "platform/sdl/SdlPresenters.h"

TSdlConvertedPresenter::~TSdlConvertedPresenter() {
    if (own_) SDL_FreeSurface(own_);
}

bool TSdlConvertedPresenter::Fit() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    Allocate(surface->w, surface->h);
    // The wrapper borrows Row(0)'s pixels without owning them, so it is rebuilt after Allocate.
    if (own_) SDL_FreeSurface(own_);
    own_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(Row(0)), Width(), Height(), 32, Width() * 4,
                                              SDL_PIXELFORMAT_RGB888);
    return own_ != nullptr;
}

void TSdlConvertedPresenter::Send(const TBandRect* rects, int count, bool) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || !own_) return;
    const SDL_Rect* r = AsSdlRects(rects);
    for (int i = 0; i < count; ++i) {
        // A copy, because SDL_BlitSurface writes the clipped rectangle back into dst.
        SDL_Rect dst = r[i];
        SDL_BlitSurface(own_, &r[i], surface, &dst);
    }
    SDL_UpdateWindowSurfaceRects(window_, r, count);
}
