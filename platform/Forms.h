// The application framework: components, the timer, forms, the application object and the screen.
#pragma once

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

class TObject {
public:
    virtual ~TObject() = default;
};

// A component owns the components created with it as owner and destroys them with itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    TComponent* Owner() const { return owner_; }

private:
    void Remove(TComponent* child);
    TComponent* owner_;
    std::vector<TComponent*> owned_;
};

using TNotifyEvent = std::function<void(TObject* sender)>;
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TKeyEvent = std::function<void(TObject* sender, WORD& key, TShiftState shift)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms) { interval_ = ms; }
    TNotifyEvent OnTimer;

private:
    bool enabled_ = true;
    unsigned interval_ = 1000;
};

class TForm : public TComponent {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // Asks OnClose; unless it sets caNone the form closes, and closing the main form ends Run.
    void Close();

    TCanvas* Canvas; // draws on the window's client area
    TCloseEvent OnClose;
    TKeyEvent OnKeyDown;
    TMouseMoveEvent OnMouseMove;
    // The primary monitor's size changed; Screen reports the new one.
    TNotifyEvent OnDisplayChange;

    // The window's caption, border, state, colour, place, size and icon, shown as they are by Run.
    TWindowSettings Settings;

protected:
    // Takes the settings from the form's resource; done before anything else.
    void ApplyResource(const TWindowSettings& resource) { Settings = resource; }

private:
    friend class TApplication;
    TCanvas canvas_;
};

class TApplication : public TComponent {
public:
    explicit TApplication(TBackend& backend);
    ~TApplication() override;

    void Initialize();

    // Creates a form of class T with this application as owner. The reference is set before the
    // constructor runs; the first form created becomes the main form.
    template <class T>
    void CreateForm(T*& reference) {
        void* memory = ::operator new(sizeof(T));
        reference = static_cast<T*>(memory);
        T* form;
        try {
            form = new (memory) T(this);
        } catch (...) {
            reference = nullptr;
            ::operator delete(memory);
            throw;
        }
        if (!mainForm_) mainForm_ = form;
    }

    // Shows the main form and runs the message loop until the main form closes.
    void Run();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // Shows an exception's message on standard error and through the backend.
    void ShowException(const std::exception* e);

    TForm* MainForm() const { return mainForm_; }
    TBackend& Backend() { return backend_; }
    // Set when the loop ended because the display went away.
    bool DisplayLost() const { return displayLost_; }

private:
    friend class TTimer;
    void Dispatch(const TBackendEvent& event);
    // Points the main form's canvas at the window's pixels, which a resize may have moved.
    void TargetWindow();
    TTimer* ActiveTimer() const;

    TBackend& backend_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool displayLost_ = false;
};

class TScreen : public TComponent {
public:
    explicit TScreen(TBackend& backend) : TComponent(nullptr), backend_(backend) {}
    int Width() const { return backend_.ScreenWidth(); }
    int Height() const { return backend_.ScreenHeight(); }

private:
    TBackend& backend_;
};

extern TApplication* Application;
extern TScreen* Screen;

// A unit's start-up and exit code, run around the entry point by RunProgram.
struct TUnitRegistration {
    TUnitRegistration(void (*initialization)(), void (*finalization)());
};

// The platform's start and exit sequence: creates Application and Screen on the backend, runs the
// units' start-up code, calls the entry point, disposes of the application (and with it every form
// and timer), runs the units' exit code in reverse order, and returns the entry point's result.
int RunProgram(TBackend& backend, const std::function<int()>& entryPoint);
