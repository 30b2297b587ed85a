/*
 * Copies changed rectangles from the pixel rows into a streaming texture and draws that over the
 * renderer's output; Fit comes before Send, which needs the texture it makes.
 */
#include "platform/sdl/SdlPresenters.h"

#include <string>

#include "platform/Types.h"

TSdlTexturePresenter::~TSdlTexturePresenter() {
    // The texture goes first, since destroying the renderer would free it too.
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

bool TSdlTexturePresenter::Fit() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
    if (texture_ && (w != Width() || h != Height())) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    if (!texture_) texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) throw Exception(std::string("cannot show a picture on this display: ") + SDL_GetError());
    Allocate(w, h);
    return true;
}

void TSdlTexturePresenter::Send(const TBandRect* rects, int count, bool) {
    const SDL_Rect* r = AsSdlRects(rects);
    for (int i = 0; i < count; ++i)
        SDL_UpdateTexture(texture_, &r[i], Row(r[i].y) + r[i].x, Width() * 4);
    // The whole texture is drawn even for one small rectangle, since SDL leaves the back buffer
    // undefined after a present.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}
