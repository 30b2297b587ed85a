/*
 * Keeps waiting events in a ring and decides which one the program gets next. Push fills the ring;
 * NextEvent asks NextInOrder, which goes round the loss flag, the close signal, the ring and the
 * pacer, pumping the platform in between until something is ready. A saver's tick takes two calls,
 * the move first and the tick after it. Ticks are paced only once Pace has made the pacer; until
 * then they come through Push alone.
 */
#include "platform/QueuedBackend.h"

#include <algorithm>

#include "platform/SaverMotion.h"

void TQueuedBackend::Push(const TBackendEvent& event, long repeat) {
    if (repeat <= 0) return;
    if (saver_ && (event.kind == TBackendEvent::MouseMove || event.kind == TBackendEvent::KeyDown)) return;
    // Only the newest item is compared, so a key between two moves keeps both moves, in their
    // order.
    if (event.kind == TBackendEvent::MouseMove && count_ > 0) {
        TBackendEvent& last = At(count_ - 1).event;
        if (last.kind == TBackendEvent::MouseMove && last.shift == event.shift) {
            last.x = event.x;
            last.y = event.y;
            return;
        }
    }
    // Positions wrap by the ring's size, so growing (0, 8, 16, ...) has to lay the items out
    // afresh from index 0. The resize makes the spare slots real elements that At can reach.
    if (count_ == ring_.size()) {
        std::vector<Item> grown;
        grown.reserve(std::max<std::size_t>(8, ring_.size() * 2));
        for (std::size_t i = 0; i < count_; ++i) grown.push_back(std::move(At(i)));
        grown.resize(grown.capacity());
        ring_.swap(grown);
        head_ = 0;
    }
    At(count_++) = Item{event, repeat};
}

void TQueuedBackend::Lose(const std::string& why) {
    // The first reason stays; later ones are ignored.
    if (lost_) return;
    lost_ = true;
    lostWhy_ = why;
}

TBackendEvent TQueuedBackend::LostEvent() const {
    TBackendEvent e;
    e.kind = TBackendEvent::Fatal;
    e.message = lostWhy_;
    return e;
}

void TQueuedBackend::Pace(std::uint64_t counterHz, double refreshHz) {
    pacer_.reset(new TFramePacer(counterHz));
    refreshHz_ = refreshHz;
    // ~0u means that NextEvent has not named an interval yet, and is passed on as 0.
    pacer_->SetRate(refreshHz_, intervalMs_ == ~0u ? 0 : intervalMs_);
    pacer_->Restart(Now());
}

void TQueuedBackend::SetRefreshRate(double refreshHz) {
    refreshHz_ = refreshHz;
    if (pacer_) pacer_->SetRate(refreshHz_, intervalMs_ == ~0u ? 0 : intervalMs_);
}

void TQueuedBackend::RestartPacing() {
    if (pacer_) pacer_->Restart(Now());
}

TBackendEvent TQueuedBackend::Pop() {
    Item& front = At(0);
    const TBackendEvent event = front.event;
    // An item pushed with repeat 3 is handed out three times before its slot is freed.
    if (--front.repeat <= 0) {
        head_ = (head_ + 1) % ring_.size();
        --count_;
    }
    return event;
}

// This move is returned directly and not pushed, since Push drops pointer moves in saver mode.
TBackendEvent TQueuedBackend::SaverMove() {
    const TPoint offset = SaverOffset(saverFrames_++);
    TBackendEvent e;
    e.kind = TBackendEvent::MouseMove;
    e.x = ScreenWidth() / 2 + offset.X;
    e.y = ScreenHeight() / 2 + offset.Y;
    return e;
}

TBackendEvent TQueuedBackend::NextEvent(bool timerEnabled, unsigned intervalMs) {
    TBackendEvent e;
    // The held tick goes out before anything else is looked at, so nothing can come between a move
    // and its tick.
    if (saverTickHeld_) {
        saverTickHeld_ = false;
        e.kind = TBackendEvent::Tick;
    } else {
        e = NextInOrder(timerEnabled, intervalMs);
        // The move is made for the screen as it is when its tick comes, a change of size before it
        // having been handed already.
        if (saver_ && e.kind == TBackendEvent::Tick) {
            saverTickHeld_ = true;
            e = SaverMove();
        }
    }
    Handing(e);
    if (OnHanded) OnHanded(e);
    return e;
}

TBackendEvent TQueuedBackend::NextInOrder(bool timerEnabled, unsigned intervalMs) {
    if (intervalMs != intervalMs_) {
        intervalMs_ = intervalMs;
        if (pacer_) pacer_->SetRate(refreshHz_, intervalMs_);
    }
    // The first round without news pumps without waiting and then checks everything again; only
    // later rounds may wait.
    for (bool pumped = false;; pumped = true) {
        TBackendEvent e;
        if (!lost_ && DisplayGone()) Lose("lost the connection to the display");
        if (lost_) return LostEvent();
        if (TakeCloseSignal()) {
            e.kind = TBackendEvent::CloseRequest;
            return e;
        }
        // Frames nobody sees are run in batches: each wake-up costs more than such a frame.
        if (catchingUp_ && timerEnabled && pacer_->Due(Now(), kUnseenBatch)) {
            e.kind = TBackendEvent::Tick;
            return e;
        }
        catchingUp_ = false;
        if (count_ > 0) return Pop();
        // Whatever came meanwhile goes before the next tick; it is cheap and never starves the frames.
        if (!pumped) {
            PumpAndTell(0);
            continue;
        }
        if (!timerEnabled || !pacer_) {
            if (MonitorNews(e)) return e;
            PumpAndTell(kIdleWaitMs);
            continue;
        }
        const std::uint64_t now = Now();
        const bool seen = WindowSeen();
        // When the window is unseen, this tick opens a batch: catchingUp_ lets the following calls
        // hand out the other due ticks ahead of queued input.
        if (pacer_->Due(now, seen ? 1 : kUnseenBatch)) {
            catchingUp_ = !seen;
            if (MonitorNews(e)) {
                // The news takes this tick's place, and pacing starts again from now.
                pacer_->Restart(now);
            } else {
                e.kind = TBackendEvent::Tick;
            }
            return e;
        }
        const int wait = seen ? pacer_->WaitMs(now) : std::max(pacer_->WaitMs(now), kUnseenWaitMs);
        PumpAndTell(wait);
    }
}
