// A backend with no window: the screen size is given, events and ticks come from a queue, and the
// window's pixels (the last composed frame) can be read back. Tests and the replay tool use it.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/MemoryPresenter.h"
#include "platform/WindowBackend.h"

class THeadlessBackend : public TWindowBackend {
public:
    THeadlessBackend(int screenWidth, int screenHeight);

    // Queue input; the loop takes it in order. When the script runs dry the window is asked to close.
    void QueueTick(long count = 1);
    void QueueKey(WORD key, TShiftState shift = TShiftState());
    void QueueMouseMove(int x, int y, TShiftState shift = TShiftState());
    // The primary monitor takes this size: from then on the screen reports it, a maximised window
    // covers it, and the loop gets a DisplayChange.
    void QueueScreenSize(int width, int height);
    void QueueFatal(const std::string& message);
    // From this point in the queue on, the window can (or cannot) be seen, as when it is iconified
    // or covered and brought back. It starts seen.
    void QueueSeen(bool seen);

    // Keep the window's damage as a window on a remote display does: narrow tiles, marked only where
    // the pixels differ. Before the window is shown.
    void SetExactWindow(bool exact) { exactWindow_ = exact; }
    // Send a picture come to rest whole once more, as on X11. Before the window is shown.
    void SetResendAtRest(bool resend) { resendAtRest_ = resend; }
    // How many presents sent something, and whether the last sent the whole window.
    long Sends() const { return window_ ? window_->Sends() : 0; }
    bool LastWhole() const { return window_ && window_->LastWhole(); }

    // Called before each tick is dispatched (also when the timer is off); frame counts from 1.
    std::function<void(long frame)> BeforeTick;
    // Called after each tick was dispatched and presented.
    std::function<void(long frame)> AfterTick;

    long TicksDelivered() const { return ticks_; }
    bool WindowShown() const { return shown_; }
    const TWindowSettings& ShownSettings() const { return settings_; }
    const std::vector<std::uint32_t>& WindowPixels() const;
    const std::vector<std::string>& Messages() const { return messages_; }

    void Start() override {}
    void Present() override;
    bool WindowSeen() override { return seen_; }
    void HideWindow() override { shown_ = false; }
    void ShowMessage(const std::string& message) override { messages_.push_back(message); }

protected:
    void OpenWindow(const TWindowSettings& settings) override;
    // Hands the loop the next item of the script once it has taken the one before, so that ticks
    // and input keep their order; with the script done, asks the window to close.
    void Pump(int waitMs) override;
    void Handing(const TBackendEvent& event) override;
    bool ScriptEmpty() const { return script_.empty(); }

private:
    struct Item {
        TBackendEvent event;
        long repeat;
        int screenWidth = 0, screenHeight = 0; // the new size, for a DisplayChange
        int seen = -1;                          // 0 or 1: a change of visibility, and no event
    };
    // Its pixels, in memory: the client size, or the screen's when maximised.
    void SizeWindow();
    std::deque<Item> script_;
    // The sizes of the DisplayChanges handed to the loop and not yet taken by the program.
    std::deque<std::pair<int, int>> sizes_;
    TMemoryPresenter* window_ = nullptr;
    std::vector<std::string> messages_;
    TWindowSettings settings_;
    bool shown_ = false;
    bool seen_ = true;
    bool exactWindow_ = false, resendAtRest_ = false;
    long ticks_ = 0;
};
