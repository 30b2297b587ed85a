// SDL's keys as the program's virtual-key codes, for what a layout or a modifier could break.
#include <gtest/gtest.h>

#include "platform/sdl/KeyMap.h"

namespace {

TEST(KeyMap, MainRowDigitsGoByPositionOnAnyLayout) {
    // The symbols that the main row types unshifted on French (AZERTY) and German (Shift for
    // digits on neither) layouts, and plain digits: the position decides.
    const SDL_Keycode azerty[5] = {'&', SDLK_UNKNOWN, '"', '\'', '('};
    for (int i = 0; i < 5; ++i) {
        const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i);
        EXPECT_EQ(VirtualKeyFromSdl(scancode, azerty[i]), 49 + i) << "AZERTY key " << i + 1;
        EXPECT_EQ(VirtualKeyFromSdl(scancode, SDLK_1 + i), 49 + i) << "key " << i + 1;
    }
    EXPECT_EQ(VirtualKeyFromSdl(SDL_SCANCODE_0, 0xE0), '0');
}

TEST(KeyMap, KeypadDigitsNeverToggleAFamily) {
    // With Num Lock on, SDL reports keypad digits with digit key codes; their own scancodes decide.
    const SDL_Scancode keypad[10] = {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3,
                                     SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7,
                                     SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9};
    for (int i = 0; i < 10; ++i) {
        const WORD key = VirtualKeyFromSdl(keypad[i], SDLK_0 + i);
        EXPECT_EQ(key, 0x60 + i) << "keypad " << i;
        EXPECT_FALSE(key >= 49 && key <= 53) << "keypad " << i;
    }
    // And with Num Lock off, the keypad's navigation key codes.
    EXPECT_EQ(VirtualKeyFromSdl(SDL_SCANCODE_KP_1, SDLK_KP_1), 0x61);
}

TEST(KeyMap, EscapeIsEscapeWhateverModifiersAreHeld) {
    EXPECT_EQ(VirtualKeyFromSdl(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), 27);
    struct Case {
        Uint16 mod;
        bool shift, alt, ctrl;
    };
    const Case cases[] = {
        {KMOD_NONE, false, false, false}, {KMOD_LSHIFT, true, false, false}, {KMOD_RSHIFT, true, false, false},
        {KMOD_LALT, false, true, false},  {KMOD_RCTRL, false, false, true},
        {KMOD_LSHIFT | KMOD_RALT | KMOD_LCTRL, true, true, true},
        // Lock keys are no modifiers of ours.
        {KMOD_NUM | KMOD_CAPS, false, false, false},
    };
    for (const Case& c : cases) {
        const TShiftState s = ModifiersFromSdl(c.mod);
        EXPECT_EQ(s.Contains(ssShift), c.shift) << c.mod;
        EXPECT_EQ(s.Contains(ssAlt), c.alt) << c.mod;
        EXPECT_EQ(s.Contains(ssCtrl), c.ctrl) << c.mod;
        EXPECT_FALSE(s.Contains(ssLeft)) << c.mod;
    }
}

TEST(KeyMap, LettersFollowTheLayoutAndUnknownKeysGiveNothing) {
    // Letters go by what the layout types (Windows does the same): Q on an AZERTY A key.
    EXPECT_EQ(VirtualKeyFromSdl(SDL_SCANCODE_A, SDLK_q), 'Q');
    EXPECT_EQ(VirtualKeyFromSdl(SDL_SCANCODE_F5, SDLK_F5), 0x74);
    EXPECT_EQ(VirtualKeyFromSdl(SDL_SCANCODE_MUTE, SDLK_MUTE), 0);
}

} // namespace
