// The real program on the real Windows backend, with what the window tests need to see from inside.
// A test build, never shipped: the backend is wrapped, not changed.
//   quorvelantis-probe run    the program as it is, with, at its end, on standard output:
//                               "frames N seconds S"  the frames presented and the span from the
//                                                     first to the last
//                               "intervals min A max B ms"  the shortest and longest time between
//                                                     two of them
//                               "events N exact M spoiled K"  of the N events the program was
//                                                     handed, M came with the x87 control word at
//                                                     64-bit precision, rounding to nearest, though
//                                                     K times before one the probe set 53 bits, as
//                                                     a DLL loaded into the process may
//                               "ticks T"             the ticks handed over, seen or not
//   quorvelantis-probe still N  the same, but the timer stops for good after N ticks (0: none at
//                             all), so that the window shows what it shows between two ticks;
//                             "still after N ticks" is printed when the last one's frame is shown
//   quorvelantis-probe fail   the display cannot be used: the backend fails to start with the
//                             message "cannot use the display: the probe refuses it", and the
//                             program reports it as it reports any such failure
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/Unit1.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/X87ControlWord.h"

namespace {

class TProbe final : public TBackend {
public:
    TProbe(std::unique_ptr<TBackend> real, bool failing, long tickLimit)
        : real_(std::move(real)), failing_(failing), tickLimit_(tickLimit) {}

    void Start() override {
        if (failing_) throw Exception("cannot use the display: the probe refuses it");
        real_->Start();
    }
    int ScreenWidth() override { return real_->ScreenWidth(); }
    int ScreenHeight() override { return real_->ScreenHeight(); }
    void ShowWindow(const TWindowSettings& settings) override { real_->ShowWindow(settings); }
    TSurface WindowSurface() override { return real_->WindowSurface(); }
    bool WindowSeen() override { return real_->WindowSeen(); }
    void HideWindow() override { real_->HideWindow(); }
    void ProgramEnded() override { real_->ProgramEnded(); }
    void ShowMessage(const std::string& message) override { real_->ShowMessage(message); }

    TBackendEvent NextEvent(bool timerEnabled, unsigned intervalMs) override {
        // 53 bits before every seventh event: the backend must put 64 back before handing it over.
        if (++calls_ % 7 == 0) {
            unsigned short word = static_cast<unsigned short>((X87ControlWord() & ~kX87PrecisionMask) | 0x0200);
            __asm__ volatile("fldcw %0" : : "m"(word));
            ++spoiled_;
        }
        const bool ticking = timerEnabled && (tickLimit_ < 0 || ticks_ < tickLimit_);
        // Said once the last tick's frame is on the window, so that a test can wait for the still
        // window rather than guess how long the ticks take on a busy machine.
        if (!ticking && tickLimit_ > 0 && !stillSaid_) {
            stillSaid_ = true;
            std::printf("still after %ld ticks\n", ticks_);
            std::fflush(stdout);
        }
        TBackendEvent e = real_->NextEvent(ticking, intervalMs);
        ++events_;
        if (e.kind == TBackendEvent::Tick) ++ticks_;
        if (X87Exact()) ++exact_;
        return e;
    }

    void Present() override {
        real_->Present();
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        if (frames_++ == 0) first_ = now.QuadPart;
        if (frames_ > 1) {
            const long long gap = now.QuadPart - last_;
            shortest_ = frames_ == 2 || gap < shortest_ ? gap : shortest_;
            longest_ = gap > longest_ ? gap : longest_;
        }
        last_ = now.QuadPart;
    }

    void Report() const {
        LARGE_INTEGER hz;
        QueryPerformanceFrequency(&hz);
        std::printf("frames %ld seconds %.6f\n", frames_, static_cast<double>(last_ - first_) / static_cast<double>(hz.QuadPart));
        const double ms = 1000.0 / static_cast<double>(hz.QuadPart);
        std::printf("intervals min %.3f max %.3f ms\n", shortest_ * ms, longest_ * ms);
        std::printf("events %ld exact %ld spoiled %ld\n", events_, exact_, spoiled_);
        std::printf("ticks %ld\n", ticks_);
        std::fflush(stdout);
    }

private:
    std::unique_ptr<TBackend> real_;
    bool failing_;
    long tickLimit_;
    long ticks_ = 0, calls_ = 0, events_ = 0, exact_ = 0, spoiled_ = 0, frames_ = 0;
    bool stillSaid_ = false;
    long long first_ = 0, last_ = 0, shortest_ = 0, longest_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    const bool run = argc == 2 && std::strcmp(argv[1], "run") == 0;
    const bool fail = argc == 2 && std::strcmp(argv[1], "fail") == 0;
    const bool still = argc == 3 && std::strcmp(argv[1], "still") == 0;
    if (!run && !fail && !still) {
        std::fprintf(stderr, "usage: quorvelantis-probe run|fail|still TICKS\n");
        return 2;
    }
    // Lines end in LF, as the shell scripts reading them expect.
    _setmode(_fileno(stdout), _O_BINARY);
    TProbe probe(MakeWin32Backend(), fail, still ? std::atol(argv[2]) : -1);
    const int status = RunProgram(probe, QuorvelantisMain);
    if (!fail) probe.Report();
    return status;
}
