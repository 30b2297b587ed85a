// The main form: the one full-screen window, its frame loop and its keyboard and mouse steering.
#pragma once

#include "platform/Forms.h"
#include "platform/Graphics.h"

class Tf : public TForm {
public:
    explicit Tf(TComponent* Owner);

    TTimer* tAni;

    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void tAniTimer(TObject* Sender);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormDisplayChange(TObject* Sender);

private:
    void LoadResource();
    // What the screen's size decides: the size itself, the centre, the reaches and the limits.
    void ReadScreenSize();
    // The back buffer covers the screen.
    void SizeBackBuffer();
};

extern Tf* f;
extern TBrush* blackBrush;
extern TBrush* clearBrush;
// Radians turned per frame.
extern float spinAngle;

void resetSpin();

// The window's icon, 32 x 32 pixels 0xAARRGGBB.
const std::uint32_t* QuorvelantisIcon();

// The program's entry point, run by the platform once the units have started.
int QuorvelantisMain();
