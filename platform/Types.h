// Basic value types of the application framework: points, rectangles, colours, the shift state of
// input events and the framework's exception class.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

using WORD = std::uint16_t;

// A pixel position. Default construction leaves it uninitialised, as the drawing code writes every
// point whole before reading it.
struct TPoint {
    int X, Y;
    TPoint() = default;
    constexpr TPoint(int x, int y) : X(x), Y(y) {}
};

struct TRect {
    int Left, Top, Right, Bottom;
    TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
};

// 0x00BBGGRR: red in the lowest byte. Values with the top byte 0xFF name system colours.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);

// Resolves system colours to plain 0x00BBGGRR values.
constexpr TColor ColorToRGB(TColor c) {
    return c == clBtnFace ? static_cast<TColor>(0xF0F0F0) : static_cast<TColor>(c & 0x00FFFFFF);
}

// The 32-bit pixel of the drawing buffers is 0x00RRGGBB.
constexpr std::uint32_t ColorToPixel(TColor c) {
    const std::uint32_t v = static_cast<std::uint32_t>(ColorToRGB(c));
    return ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}

enum TShiftStateElement { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

// The modifier keys and mouse buttons held during an input event.
class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr TShiftState& operator<<(TShiftStateElement e) {
        bits_ |= 1u << e;
        return *this;
    }
    constexpr TShiftState& operator>>(TShiftStateElement e) {
        bits_ &= ~(1u << e);
        return *this;
    }
    constexpr bool Contains(TShiftStateElement e) const { return (bits_ >> e) & 1u; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool operator==(const TShiftState& o) const { return bits_ == o.bits_; }

private:
    unsigned bits_ = 0;
};

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// The framework's exception class: carries a message that ShowException displays.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};
