/*
 * Tries the key's place first: digits and keypad digits by prefix, then function keys, then
 * letters by what they type, and last a table of exact names. What matches nothing comes out as 0,
 * for which the backend pushes no event. Modifier flags are gathered separately into a shift
 * state.
 */
#include "platform/web/WebKeyMap.h"

#include <cstring>

namespace {

struct CodeKey {
    const char* code;
    WORD key;
};

// KeyboardEvent.code values of the keys beyond digits, letters and function keys.
const CodeKey kCodes[] = {
    {"Escape", 0x1B},       {"Backspace", 0x08},    {"Tab", 0x09},          {"Enter", 0x0D},
    {"NumpadEnter", 0x0D},  {"Space", 0x20},        {"PageUp", 0x21},       {"PageDown", 0x22},
    {"End", 0x23},          {"Home", 0x24},         {"ArrowLeft", 0x25},    {"ArrowUp", 0x26},
    {"ArrowRight", 0x27},   {"ArrowDown", 0x28},    {"Insert", 0x2D},       {"Delete", 0x2E},
    {"ShiftLeft", 0x10},    {"ShiftRight", 0x10},   {"ControlLeft", 0x11},  {"ControlRight", 0x11},
    {"AltLeft", 0x12},      {"AltRight", 0x12},     {"Pause", 0x13},        {"CapsLock", 0x14},
    {"MetaLeft", 0x5B},     {"MetaRight", 0x5C},    {"NumpadMultiply", 0x6A}, {"NumpadAdd", 0x6B},
    {"NumpadSubtract", 0x6D}, {"NumpadDecimal", 0x6E}, {"NumpadDivide", 0x6F}, {"NumLock", 0x90},
    {"ScrollLock", 0x91},   {"Semicolon", 0xBA},    {"Equal", 0xBB},        {"Comma", 0xBC},
    {"Minus", 0xBD},        {"Period", 0xBE},       {"Slash", 0xBF},        {"Backquote", 0xC0},
    {"BracketLeft", 0xDB},  {"Backslash", 0xDC},    {"BracketRight", 0xDD}, {"Quote", 0xDE},
};

// On a match, rest points into s itself and is valid only as long as s; otherwise it is left as it
// was.
bool StartsWith(const char* s, const char* prefix, const char** rest) {
    const std::size_t n = std::strlen(prefix);
    if (std::strncmp(s, prefix, n) != 0) return false;
    *rest = s + n;
    return true;
}

} // namespace

WORD VirtualKeyFromWeb(const char* code, const char* key) {
    if (!code) return 0;
    const char* rest = nullptr;
    // "Digit0" ... "Digit9" and "Numpad0" ... "Numpad9": one digit after the prefix.
    if (StartsWith(code, "Digit", &rest) && rest[0] >= '0' && rest[0] <= '9' && rest[1] == 0) return WORD(rest[0]);
    // Numpad3 gives 0x60 + 3 = 0x63, while NumpadAdd fails the digit test and goes on to the
    // table.
    if (StartsWith(code, "Numpad", &rest) && rest[0] >= '0' && rest[0] <= '9' && rest[1] == 0)
        return WORD(0x60 + (rest[0] - '0'));
    // "F1" ... "F12".
    if (code[0] == 'F' && code[1] != 0) {
        // The n < 100 bound keeps a long run of digits from overflowing n. F5 gives 0x70 + 5 - 1 =
        // 0x74.
        int n = 0;
        const char* p = code + 1;
        while (*p >= '0' && *p <= '9' && n < 100) n = n * 10 + (*p++ - '0');
        if (*p == 0 && n >= 1 && n <= 12) return WORD(0x70 + n - 1);
    }
    // A letter key: the letter the layout types on it, where that is one of A to Z.
    if (StartsWith(code, "Key", &rest) && key && key[0] != 0 && key[1] == 0) {
        const char c = key[0];
        // Both cases give the capital's code: q and Q are 0x51.
        if (c >= 'a' && c <= 'z') return WORD('A' + (c - 'a'));
        if (c >= 'A' && c <= 'Z') return WORD(c);
        return 0;
    }
    // A letter key typing a character of several UTF-8 bytes also gets here, and no name in the
    // table matches it.
    for (const CodeKey& k : kCodes)
        if (std::strcmp(code, k.code) == 0) return k.key;
    return 0;
}

TShiftState ModifiersFromWeb(bool shift, bool alt, bool ctrl) {
    TShiftState s;
    if (shift) s << ssShift;
    if (alt) s << ssAlt;
    if (ctrl) s << ssCtrl;
    return s;
}
