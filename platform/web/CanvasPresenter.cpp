#include "platform/web/CanvasPresenter.h"

#include <emscripten/html5.h>

#include "platform/web/WebGlue.h"

namespace {

// Pixels 0x00RRGGBB as the bytes R, G, B, 255 a canvas takes: 0xFFBBGGRR in little-endian memory.
void ToCanvasBytes(const std::uint32_t* from, std::uint32_t* to, int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = from[i];
        to[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    }
}

} // namespace

bool TCanvasPresenter::Fit() {
    int width = 0, height = 0;
    if (emscripten_get_canvas_element_size(selector_.c_str(), &width, &height) != EMSCRIPTEN_RESULT_SUCCESS ||
        width <= 0 || height <= 0)
        return false;
    Allocate(width, height);
    rgba_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return true;
}

void TCanvasPresenter::Send(const TBandRect* rects, int count, bool) {
    static_assert(sizeof(TBandRect) == 4 * sizeof(int), "rectangles are handed over as four ints each");
    const int width = Width();
    for (int i = 0; i < count; ++i) {
        const TBandRect& r = rects[i];
        for (int y = r.y; y < r.y + r.h; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * width + r.x;
            ToCanvasBytes(Row(y) + r.x, rgba_.data() + at, r.w);
        }
    }
    qv_glue_put(rgba_.data(), width, Height(), reinterpret_cast<const int*>(rects), count);
}
