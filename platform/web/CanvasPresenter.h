// Frames on a page's canvas: drawn into our own buffer, converted to the canvas's RGBA bytes as they
// are sent, and put on the canvas with putImageData, only the rectangles round what changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Presenter.h"

class TCanvasPresenter final : public TBufferedPresenter {
public:
    // selector: the canvas, as a CSS selector.
    TCanvasPresenter(std::string selector, std::uint32_t background)
        : TBufferedPresenter(background), selector_(std::move(selector)) {}
    // Takes the canvas element's size.
    bool Fit() override;

private:
    void Send(const TBandRect* rects, int count, bool whole) override;
    std::string selector_;
    // The canvas's bytes, R, G, B, 255 a pixel, as last put: where the rectangles are converted to and
    // compared with.
    std::vector<std::uint32_t> rgba_;
    // The rectangles of a present that differ from what the canvas holds; room kept between frames.
    std::vector<TBandRect> puts_;
};
