// The event queue and the scheduler that every backend shares: a backend only turns what its platform
// reports into events (Push) and says what time it is; the order in which the program then sees them
// is decided here, once, for every platform:
//   1. a display that went away (before anything else: nothing can be shown any more);
//   2. a close asked for by a signal;
//   3. the frames still due from a spell unseen, run in a batch;
//   4. input, in the order it came (a run of pointer moves with the same buttons counts as its last);
//   5. the paced tick, with news of the monitors looked at once a frame.
// A backend without a clock of its own (the headless one) pushes its ticks with its input instead.
// As a screen saver nobody steers: every tick comes right after a pointer move of the saver's own
// (SaverMotion.h), and the pointer and the keys the platform reports are dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>
#include <memory>
#include <string>

#include "platform/Backend.h"
#include "platform/FramePacer.h"

class TQueuedBackend : public TBackend {
public:
    // Unseen, the loop wakes every 100 ms and runs the frames due since then one after another.
    static constexpr int kUnseenWaitMs = 100, kUnseenBatch = 10;
    // With the timer off, how often the loop looks for news it is not woken for (signals).
    static constexpr int kIdleWaitMs = 50;

    TBackendEvent NextEvent(bool timerEnabled, unsigned intervalMs) final;

    // The screen saver's mode, chosen before the window is shown: before every tick the program is
    // handed a pointer move (no button) at the screen's centre plus the offset of that frame.
    void TurnByItself() { saver_ = true; }
    bool TurnsByItself() const { return saver_; }

    // Told of every event as the program is handed it, after the backend: an instrumented build
    // records there exactly what the program got. Unset, nobody is told.
    std::function<void(const TBackendEvent&)> OnHanded;

protected:
    // Takes what the platform has to report and Push()es what it means, waiting up to waitMs
    // milliseconds for something when nothing is there (0: only what is already there).
    virtual void Pump(int waitMs) = 0;
    // News the platform cannot queue, because it comes from a signal handler: looked at before
    // anything queued, so that a flood of input cannot hold it up.
    virtual bool DisplayGone() { return false; }
    virtual bool TakeCloseSignal() { return false; }
    // Whether the monitors changed since last asked, and if so the event that says so (a
    // DisplayChange). Asked once a frame, or while idle: asking may cost system calls.
    virtual bool MonitorNews(TBackendEvent&) { return false; }
    // Told of every event as it is handed to the program.
    virtual void Handing(const TBackendEvent&) {}
    // Told after every Pump, for what only the passing of time decides.
    virtual void Pumped() {}
    // The clock the ticks are paced by, in units of the counterHz given to Pace.
    virtual std::uint64_t Now() { return 0; }

    // Input, in order. A pointer move right after a queued one with the same buttons and modifiers
    // replaces it: each move replaces the turn (or the zoom) the one before set, so only the last
    // of such a run counts, and a flood of them costs one. A tick may stand for `repeat` ticks.
    // A screen saver takes no pointer moves or keys.
    void Push(const TBackendEvent& event, long repeat = 1);
    // An event that says nothing but what it is (a close request, a display change).
    void Push(TBackendEvent::Kind kind) {
        TBackendEvent e;
        e.kind = kind;
        Push(e);
    }
    bool QueueEmpty() const { return count_ == 0; }
    // The display is gone: from now on every event says so.
    void Lose(const std::string& why);
    bool IsLost() const { return lost_; }

    // Ticks paced by the clock: at the refresh rate (0: unknown) divided to at most 100 a second.
    void Pace(std::uint64_t counterHz, double refreshHz);
    void SetRefreshRate(double refreshHz);
    // The next tick is due at once.
    void RestartPacing();
    const TFramePacer* Pacer() const { return pacer_.get(); }

private:
    void PumpAndTell(int waitMs) {
        Pump(waitMs);
        Pumped();
    }
    // The next event in the order above, not yet told to Handing.
    TBackendEvent NextInOrder(bool timerEnabled, unsigned intervalMs);
    TBackendEvent Pop();
    TBackendEvent LostEvent() const;
    // The saver's pointer move before its next frame.
    TBackendEvent SaverMove();
    struct Item {
        TBackendEvent event;
        long repeat;
    };
    Item& At(std::size_t i) { return ring_[(head_ + i) % ring_.size()]; }
    // A ring that only grows: a steady stream of events allocates nothing once it has room.
    std::vector<Item> ring_;
    std::size_t head_ = 0, count_ = 0;
    std::unique_ptr<TFramePacer> pacer_;
    double refreshHz_ = 0.0;
    unsigned intervalMs_ = ~0u;
    bool lost_ = false;
    std::string lostWhy_;
    // Running the frames that came due while the window was unseen.
    bool catchingUp_ = false;
    // A screen saver; its frames so far; a tick held back while its move goes first.
    bool saver_ = false;
    long long saverFrames_ = 0;
    bool saverTickHeld_ = false;
};
