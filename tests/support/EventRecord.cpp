/*
 * Turns events into script lines, holding ticks back as a count so that a run of them becomes one
 * line. Key, pointer, display and comment lines go through line(), which writes the held ticks
 * first and so keeps the script in event order.
 */
#include "EventRecord.h"

void TEventRecord::Start(int width, int height) {
    started_ = true;
    write_("screen " + std::to_string(width) + " " + std::to_string(height));
}

void TEventRecord::Flush() {
    if (ticks_ == 0) return;
    const long n = ticks_;
    ticks_ = 0;
    write_("tick " + std::to_string(n));
}

void TEventRecord::line(const std::string& text) {
    Flush();
    write_(text);
}

void TEventRecord::Comment(const std::string& text) { line("# " + text); }

void TEventRecord::Handed(const TBackendEvent& e, int width, int height) {
    switch (e.kind) {
    case TBackendEvent::Tick:
        // With the default bound of 60, 150 ticks in a row come out as 60, 60 and, at the next
        // flush, 30.
        if (++ticks_ >= mostTicks_) Flush();
        return;
    case TBackendEvent::KeyDown:
        return line("key " + std::to_string(e.key));
    case TBackendEvent::MouseMove:
        // The form steers by the left button alone; the others and the modifiers change nothing.
        return line((e.shift.Contains(ssLeft) ? "drag " : "move ") + std::to_string(e.x) + " " + std::to_string(e.y));
    case TBackendEvent::DisplayChange:
        return line("display " + std::to_string(width) + " " + std::to_string(height));
    case TBackendEvent::CloseRequest:
    case TBackendEvent::Fatal:
        return Flush();
    }
}
