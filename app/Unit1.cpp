#include "app/Unit1.h"

#include <cmath>

#include "circles/Bezier.h"
#include "circles/Drawing.h"
#include "circles/Families.h"
#include "geometry/Projection.h"
#include "geometry/ViewMetrics.h"

Tf* f = nullptr;
TBrush* blackBrush = nullptr;
TBrush* clearBrush = nullptr;
float spinAngle = 0.0f;

namespace {

constexpr WORD vkEscape = 27;
constexpr WORD vkKey1 = 49;
constexpr WORD vkKey5 = 53;
constexpr int minScale = 10;
constexpr int maxScale = 409;

void unitInitialization() {
    constructFamilies();
    zAxis = Vector3(0.0f, 0.0f, 1.0f);
}

void unitFinalization() { destroyFamilies(); }

const TUnitRegistration unit1(unitInitialization, unitFinalization);

} // namespace

void resetSpin() {
    const Vector3 start(1.0f, 0.0f, 0.0f);
    spin = rotationAbout(start, spinAngle);
}

Tf::Tf(TComponent* Owner) : TForm(Owner) {
    LoadResource();
    buildFamilies();
    resetSpin();
    ReadScreenSize();
    blackBrush = new TBrush;
    blackBrush->Color = clBlack;
    clearBrush = new TBrush;
    clearBrush->Style = bsClear;
    backBuffer = new TBitmap;
    SizeBackBuffer();
    tAni->SetEnabled(true);
}

void Tf::ReadScreenSize() {
    screenWidth = Screen->Width();
    screenHeight = Screen->Height();
    centerX = screenWidth / 2;
    centerY = screenHeight / 2;
    updateReach();
    updateLimits();
}

void Tf::SizeBackBuffer() {
    backBuffer->SetWidth(screenWidth);
    backBuffer->SetHeight(screenHeight);
}

void Tf::FormDisplayChange(TObject* /*Sender*/) {
    // The picture is composed at the monitor's size and centred on it, as at start-up; the axes,
    // the zoom, the turn and the shown families carry on.
    ReadScreenSize();
    SizeBackBuffer();
}

void Tf::FormKeyDown(TObject* /*Sender*/, WORD& Key, TShiftState /*Shift*/) {
    if (Key == vkEscape) {
        Close();
    } else if (Key >= vkKey1 && Key <= vkKey5) {
        Semej& family = families[Key - vkKey1];
        family.visible = !family.visible;
    }
}

void Tf::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {
    // No frame may run on released resources.
    tAni->SetEnabled(false);
    if (backBuffer) {
        delete backBuffer;
        backBuffer = nullptr;
    }
    if (blackBrush) {
        delete blackBrush;
        blackBrush = nullptr;
    }
    if (clearBrush) {
        delete clearBrush;
        clearBrush = nullptr;
    }
}

void Tf::tAniTimer(TObject* /*Sender*/) {
    TCanvas* canvas = backBuffer->Canvas;
    canvas->Brush = blackBrush;
    canvas->FillRect(TRect(0, 0, screenWidth, screenHeight));
    canvas->Brush = clearBrush;
    spinAll();
    drawAll();
    Canvas->Draw(0, 0, backBuffer);
}

void Tf::FormMouseMove(TObject* /*Sender*/, TShiftState Shift, int X, int Y) {
    if (Shift.Contains(ssLeft)) {
        // Zoom from the pointer's row: 10 at the top row, 409 at the bottom.
        double zoom = (Y * 400.0) / screenHeight + 10.0;
        // Rows beyond the window (another screen, a grabbed pointer) are held to the range the
        // window's rows give, so that the limits never divide by zero nor circles overflow.
        if (Y < 0 || Y >= screenHeight) zoom = std::fmin(std::fmax(zoom, minScale), maxScale);
        scale = static_cast<int>(zoom);
        updateLimits();
        return;
    }
    // Wide enough for any pointer position: in int a pointer some 46,000 pixels off centre (or
    // a script's) overflowed into a negative square, and its NaN turn wiped out every axis for good.
    const long long dx = static_cast<long long>(X) - centerX;
    const long long dy = static_cast<long long>(Y) - centerY;
    const double n = static_cast<double>(dx) * static_cast<double>(dx) + static_cast<double>(dy) * static_cast<double>(dy);
    spinAngle = static_cast<float>(std::sqrt(n) * 0.0005);
    Vector3 axis(static_cast<float>(dy), static_cast<float>(-dx), 0.0f);
    // At the exact centre the angle is 0 and the zero axis must not be normalised.
    if (spinAngle != 0.0f) normalize(axis);
    spin = rotationAbout(axis, spinAngle);
}
