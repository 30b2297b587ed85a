// The form's resource: the window's settings, its event bindings and its icon.
#include "app/Unit1.h"

namespace {

// 32 x 32, 16 colours: the circles of the cube and the icosahedron on a black disc.
const char* const iconRows[32] = {
    "              kkkk              ",
    "          kkkkkkkkkkkk          ",
    "        kkkwkkkokkkkwkkk        ",
    "       kkkkwkkkokkkbbbwkk       ",
    "     kkkkkkwkkkkokbbkkwkkkk     ",
    "    kkokkkkwkkkkobbkkkwwkkkk    ",
    "    koobbbbbbbbbobwwwwwwwkkk    ",
    "   kbobbkkkwkkwwoobbkkkwwwwbk   ",
    "  kkbobbkkkwwwwbbokbbkkwkkbbkk  ",
    "  kbbokbbkkwwkbbkokkbbkwkkbkwk  ",
    " kkbkokkbbwwwkbkkokkkbbwkbbkkkk ",
    " kbkkookkbbkwbbkkokkkkbbbbkkkkk ",
    " kkkkkokwwbbbbkkoooooooookkkkkk ",
    " kwkkkokwkkkoooooookkkbboooookk ",
    "kkwwwkoowoooobbkkkokkbbwbkkkookk",
    "kkkkwwwoookkbwbbkkokbbkwbkkkkkkk",
    "kkkkkoooowwwbwwbbbobbkwwbbkkkwkk",
    "kkkkookwokkwbwwwwbobwwwwwbwwwwkk",
    " kkookkwookbbkwbboobkwwkkbkkkkk ",
    " kookkkwkoobkbbbkokbbwkkkbkkkok ",
    " kokkkkwkkooobkwwokkbbbkkbkkook ",
    " kkkkkbbbbbbookkwokwwkbbbboookk ",
    "  kbbbbwkkkbkooooowwkkkboookkk  ",
    "  kkkkkwkkkbkkkkooooooooobbkkk  ",
    "   kwwkwwkkbbwwwoowkkkkbbkbbk   ",
    "    kwwwwwwwbwkkokwwkkkbkkkk    ",
    "    kkkkwwkkbkkkokkwwkbbkkkk    ",
    "     kkkkwkkbkkkokkkwbbkkkk     ",
    "       kkwwkbbkookkkbbwkk       ",
    "        kkkwkbkokkkbbkkk        ",
    "          kkkkkkkkkkkk          ",
    "              kkkk              ",
};

// Maps a letter of iconRows to 0xAARRGGBB. The letters listed are fully opaque; the blanks around
// the disc reach the default, whose alpha is 0.
std::uint32_t iconColour(char c) {
    switch (c) {
    case 'k': return 0xFF000000u;
    case 'w': return 0xFFFFFFFFu;
    case 'b': return 0xFF0000FFu;
    case 'o': return 0xFFFF7700u;
    case 'g': return 0xFF00FF00u;
    case 'a': return 0xFF00FFFFu;
    default: return 0x00000000u; // transparent
    }
}

// Unpacks the rows into one array, top row first. Each row must hold 32 characters, as the loop
// does not look for a string's end. Row 2, column 11 is a 'w', so pixels[2 * 32 + 11], number 75,
// becomes 0xFFFFFFFF.
struct IconPixels {
    std::uint32_t pixels[32 * 32];
    IconPixels() {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) pixels[y * 32 + x] = iconColour(iconRows[y][x]);
    }
};

// Built on the first call, so the icon is ready even when asked for while globals are still being
// initialised, as TfResource does. Being static, it keeps the pointer handed out by
// QuorvelantisIcon valid after the call.
const IconPixels& icon() {
    static const IconPixels pixels;
    return pixels;
}

} // namespace

const std::uint32_t* QuorvelantisIcon() { return icon().pixels; }

const TWindowSettings TfResource = {
    "Quorvelantis",      // caption
    bsNone,              // borderStyle
    wsMaximized,         // windowState
    clBtnFace,           // color
    57, 287,             // left, top
    688, 445,            // clientWidth, clientHeight
    QuorvelantisIcon(),  // icon
};

// Runs first in the form's constructor, before the brushes and the back buffer exist. The handlers
// capture this, so they may be called only while the form lives.
void Tf::LoadResource() {
    ApplyResource(TfResource);
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnKeyDown = [this](TObject* sender, WORD& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
    OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y) { FormMouseMove(sender, shift, x, y); };
    OnDisplayChange = [this](TObject* sender) { FormDisplayChange(sender); };
    tAni = new TTimer(this);
    // Off until the constructor has made the back buffer, which tAniTimer uses without a check;
    // the constructor's last step turns it on.
    tAni->SetEnabled(false);
    tAni->SetInterval(1);
    tAni->OnTimer = [this](TObject* sender) { tAniTimer(sender); };
}
