#include "platform/Forms.h"

#include <algorithm>
#include <cstdio>

#include "platform/LargeBlocks.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

std::vector<TTimer*>& Timers() {
    static std::vector<TTimer*> timers;
    return timers;
}

struct UnitCode {
    void (*initialization)();
    void (*finalization)();
};

std::vector<UnitCode>& Units() {
    static std::vector<UnitCode> units;
    return units;
}

} // namespace

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) owner_->owned_.push_back(this);
}

TComponent::~TComponent() {
    // Destroy owned components newest first; each unlinks itself from owned_.
    while (!owned_.empty()) delete owned_.back();
    if (owner_) owner_->Remove(this);
}

void TComponent::Remove(TComponent* child) {
    owned_.erase(std::remove(owned_.begin(), owned_.end(), child), owned_.end());
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) { Timers().push_back(this); }

TTimer::~TTimer() {
    auto& timers = Timers();
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

TForm::TForm(TComponent* owner) : TComponent(owner) { Canvas = &canvas_; }

TForm::~TForm() {
    if (Application && Application->MainForm() == this) Application->Terminate();
}

void TForm::Close() {
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    if (Application && Application->MainForm() == this) Application->Terminate();
}

TApplication::TApplication(TBackend& backend) : TComponent(nullptr), backend_(backend) {}

TApplication::~TApplication() {
    // The forms it owns are destroyed by the base destructor, when this is no longer an
    // application: they must not reach it through the global any more.
    if (Application == this) Application = nullptr;
    mainForm_ = nullptr;
}

void TApplication::Initialize() { backend_.Start(); }

TTimer* TApplication::ActiveTimer() const {
    for (TTimer* t : Timers())
        if (t->Enabled() && t->OnTimer) return t;
    return nullptr;
}

void TApplication::Run() {
    if (!mainForm_) return;
    TForm& form = *mainForm_;
    backend_.ShowWindow(form.Settings);
    form.canvas_.SetTarget(backend_.WindowSurface());

    while (!terminated_) {
        TTimer* timer = ActiveTimer();
        TBackendEvent event = backend_.NextEvent(timer != nullptr, timer ? timer->Interval() : 0);
        Dispatch(event);
    }
    form.canvas_.SetTarget(TSurface{});
    backend_.HideWindow();
    backend_.ProgramEnded();
}

void TApplication::TargetWindow() {
    TCanvas& canvas = mainForm_->canvas_;
    const TSurface now = backend_.WindowSurface();
    if (now != canvas.Target()) canvas.SetTarget(now);
}

void TApplication::Dispatch(const TBackendEvent& event) {
    TForm& form = *mainForm_;
    try {
        switch (event.kind) {
        case TBackendEvent::Tick:
            if (TTimer* timer = ActiveTimer()) {
                // The window's pixels may have moved (a resize): draw where they are now.
                TargetWindow();
                // Unseen, the frame still runs (the picture turns on) but draws and sends nothing.
                const bool seen = backend_.WindowSeen();
                const TDrawingPause pause(!seen);
                timer->OnTimer(timer);
                if (seen) backend_.Present();
            }
            break;
        case TBackendEvent::KeyDown:
            if (form.OnKeyDown) {
                WORD key = event.key;
                form.OnKeyDown(&form, key, event.shift);
            }
            break;
        case TBackendEvent::MouseMove:
            if (form.OnMouseMove) form.OnMouseMove(&form, event.shift, event.x, event.y);
            break;
        case TBackendEvent::CloseRequest:
            form.Close();
            break;
        case TBackendEvent::DisplayChange:
            // A maximised window has followed the monitor: nothing may draw on its old pixels.
            TargetWindow();
            if (form.OnDisplayChange) form.OnDisplayChange(&form);
            break;
        case TBackendEvent::Fatal:
            // Nothing can be shown any more; close the form so its resources are released, then
            // report the cause as the entry point's failure.
            displayLost_ = true;
            form.Close();
            terminated_ = true;
            throw Exception(event.message);
        }
    } catch (const std::exception& e) {
        // A handler's failure is shown and the loop goes on; only a lost display ends it.
        if (displayLost_) throw;
        ShowException(&e);
    }
}

void TApplication::ShowException(const std::exception* e) {
    const std::string message = e ? e->what() : "unknown error";
    std::fprintf(stderr, "Quorvelantis: %s\n", message.c_str());
    std::fflush(stderr);
    backend_.ShowMessage(message);
}

TUnitRegistration::TUnitRegistration(void (*initialization)(), void (*finalization)()) {
    Units().push_back(UnitCode{initialization, finalization});
}

int RunProgram(TBackend& backend, const std::function<int()>& entryPoint) {
    GiveLargeBlocksBack();
    Application = new TApplication(backend);
    Screen = new TScreen(backend);
    for (const UnitCode& unit : Units())
        if (unit.initialization) unit.initialization();
    const int result = entryPoint();
    delete Application;
    Application = nullptr;
    for (auto it = Units().rbegin(); it != Units().rend(); ++it)
        if (it->finalization) it->finalization();
    delete Screen;
    Screen = nullptr;
    return result;
}
