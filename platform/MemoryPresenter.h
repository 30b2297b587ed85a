// A window that is only memory, the headless backend's: frames are drawn into a buffer of its own,
// and what would be sent goes nowhere but into a count.
#pragma once

#include <cstdint>

#include "platform/Presenter.h"

class TMemoryPresenter final : public TBufferedPresenter {
public:
    explicit TMemoryPresenter(std::uint32_t background) : TBufferedPresenter(background) {}
    // The window's size from now on: the next Fit takes it.
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    // Always somewhere to draw, even of no size.
    bool Fit() override {
        Allocate(width_, height_);
        return true;
    }
    // How many presents sent something, and whether the last sent the whole window.
    long Sends() const { return sends_; }
    bool LastWhole() const { return lastWhole_; }

private:
    void Send(const TBandRect*, int, bool whole) override {
        ++sends_;
        lastWhole_ = whole;
    }
    int width_ = 0, height_ = 0;
    long sends_ = 0;
    bool lastWhole_ = false;
};
