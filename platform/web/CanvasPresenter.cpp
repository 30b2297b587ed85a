#include "platform/web/CanvasPresenter.h"

#include <emscripten/html5.h>

#include <algorithm>

#include "platform/web/WebGlue.h"

namespace {

// A pixel 0x00RRGGBB as the bytes R, G, B, 255 a canvas takes: 0xFFBBGGRR in little-endian memory.
inline std::uint32_t CanvasPixel(std::uint32_t p) {
    return 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}

} // namespace

bool TCanvasPresenter::Fit() {
    int width = 0, height = 0;
    if (emscripten_get_canvas_element_size(selector_.c_str(), &width, &height) != EMSCRIPTEN_RESULT_SUCCESS ||
        width <= 0 || height <= 0)
        return false;
    Allocate(width, height);
    // No pixel of a canvas is transparent: everything differs from this, and is put first time.
    rgba_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return true;
}

void TCanvasPresenter::Send(const TBandRect* rects, int count, bool whole) {
    // Every pixel put costs a copy in the browser, and a frame redraws in its bands much that is
    // already there: each band is compared with what the canvas holds as it is converted, and only
    // the box round the pixels that differ is put, nothing where none do.
    const int width = Width();
    puts_.clear();
    for (int i = 0; i < count; ++i) {
        const TBandRect& r = rects[i];
        const int end = r.x + r.w;
        int x0 = end, x1 = r.x - 1, y0 = r.y + r.h, y1 = r.y - 1;
        for (int y = r.y; y < r.y + r.h; ++y) {
            const std::uint32_t* from = Row(y);
            std::uint32_t* to = rgba_.data() + static_cast<std::size_t>(y) * width;
            // The first and the last pixel of the row that differ, and everything between them.
            int a = r.x;
            while (a < end && CanvasPixel(from[a]) == to[a]) ++a;
            if (a == end) continue;
            int b = end - 1;
            while (CanvasPixel(from[b]) == to[b]) --b;
            for (int x = a; x <= b; ++x) to[x] = CanvasPixel(from[x]);
            x0 = std::min(x0, a);
            x1 = std::max(x1, b);
            y0 = std::min(y0, y);
            y1 = y;
        }
        if (whole) puts_.push_back(r);
        else if (x1 >= x0) puts_.push_back(TBandRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1});
    }
    static_assert(sizeof(TBandRect) == 4 * sizeof(int), "rectangles are handed over as four ints each");
    if (!puts_.empty())
        qv_glue_put(rgba_.data(), width, Height(), reinterpret_cast<const int*>(puts_.data()), static_cast<int>(puts_.size()));
}
