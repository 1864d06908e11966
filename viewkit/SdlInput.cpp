/*
 * Maps SDL keyboard input to the toolkit's numeric key codes, modifier bits and typed text.
 * TranslateKey tries letters by key code, then by scancode. Next it tries runs of contiguous
 * scancodes, computed by offset (digits, keypad digits, function keys), and then a switch of
 * single keys. Anything left goes to MediaKey, which gives NoKey for keys it does not list.
 * TranslateText splits UTF-8 into one string per character.
 */
#include <viewkit/JEvent.h>
#include <viewkit/SdlInput.h>

#include <SDL.h>

namespace {
int ShiftPair(bool shift, int up, int down)
{
    return shift ? down : up;
}

int KeypadKey(int scancode, bool numLock)
{
    // Without NumLock the keypad is the cursor block, as Windows reports it.
    static constexpr int withNumLock[] = {44, 45, 46, 47, 48, 49, 50, 51, 52, 43};
    static constexpr int withoutNumLock[] = {94, 98, 100, 95, SdlInput::NoKey, 97, 93, 96, 99, 90};
    // SDL orders KP_1 to KP_9 and then KP_0, as the caller's range check expects. KP_5 is index 4,
    // so without NumLock it makes no key. KP_1 without NumLock gives 94, the code End gets.
    int index = scancode - SDL_SCANCODE_KP_1;
    return numLock ? withNumLock[index] : withoutNumLock[index];
}

int MediaKey(int scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_AC_BACK:
        return 137;
    case SDL_SCANCODE_AC_FORWARD:
        return 138;
    case SDL_SCANCODE_AC_REFRESH:
        return 139;
    case SDL_SCANCODE_AC_STOP:
        return 140;
    case SDL_SCANCODE_AC_SEARCH:
        return 141;
    case SDL_SCANCODE_AC_BOOKMARKS:
        return 142;
    case SDL_SCANCODE_AC_HOME:
        return 143;
    case SDL_SCANCODE_MUTE:
    case SDL_SCANCODE_AUDIOMUTE:
        return 144;
    case SDL_SCANCODE_VOLUMEDOWN:
        return 145;
    case SDL_SCANCODE_VOLUMEUP:
        return 146;
    case SDL_SCANCODE_AUDIONEXT:
        return 147;
    case SDL_SCANCODE_AUDIOPREV:
        return 148;
    case SDL_SCANCODE_AUDIOSTOP:
        return 149;
    case SDL_SCANCODE_AUDIOPLAY:
        return 150;
    case SDL_SCANCODE_MAIL:
        return 151;
    case SDL_SCANCODE_MEDIASELECT:
        return 152;
    case SDL_SCANCODE_COMPUTER:
        return 153;
    case SDL_SCANCODE_CALCULATOR:
        return 154;
    default:
        return SdlInput::NoKey;
    }
}
} // namespace

int SdlInput::TranslateKey(int scancode, int32_t keycode, uint16_t mod)
{
    bool shift = (mod & KMOD_SHIFT) != 0;
    // The layout's letter wins: key code z gives 58 + 25 = 83, whatever scancode it sits on.
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return 58 + (keycode - SDLK_a);
    // A letter position whose layout gives a key code outside a to z falls back to its scancode.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 58 + (scancode - SDL_SCANCODE_A);
    // SDL puts 1 to 9 in one run with 0 after them, so 0 has its own case below; the 3 key gives
    // 3, or 12 with Shift.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return ShiftPair(shift, 1 + (scancode - SDL_SCANCODE_1), 10 + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0)
        return KeypadKey(scancode, (mod & KMOD_NUM) != 0);
    // F1 to F12 and F13 to F24 are separate runs in SDL; the offsets join them, with F12 giving
    // 123 and F13 giving 124.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return 112 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return 124 + (scancode - SDL_SCANCODE_F13);
    switch (scancode) {
    // 0 continues both digit runs: 0 unshifted, 10 + 9 = 19 shifted.
    case SDL_SCANCODE_0:
        return ShiftPair(shift, 0, 19);
    case SDL_SCANCODE_GRAVE:
        return ShiftPair(shift, 20, 21);
    case SDL_SCANCODE_MINUS:
        return ShiftPair(shift, 22, 23);
    case SDL_SCANCODE_EQUALS:
        return ShiftPair(shift, 24, 25);
    case SDL_SCANCODE_LEFTBRACKET:
        return ShiftPair(shift, 26, 28);
    case SDL_SCANCODE_RIGHTBRACKET:
        return ShiftPair(shift, 27, 29);
    case SDL_SCANCODE_BACKSLASH:
        return ShiftPair(shift, 30, 31);
    case SDL_SCANCODE_SEMICOLON:
        return ShiftPair(shift, 33, 32);
    case SDL_SCANCODE_APOSTROPHE:
        return ShiftPair(shift, 34, 35);
    case SDL_SCANCODE_COMMA:
        return ShiftPair(shift, 36, 38);
    case SDL_SCANCODE_PERIOD:
        return ShiftPair(shift, 37, 39);
    case SDL_SCANCODE_SLASH:
        return ShiftPair(shift, 40, 41);
    case SDL_SCANCODE_SPACE:
        return 42;
    case SDL_SCANCODE_KP_MULTIPLY:
        return 53;
    case SDL_SCANCODE_KP_PLUS:
        return 54;
    case SDL_SCANCODE_KP_MINUS:
        return 55;
    case SDL_SCANCODE_KP_DIVIDE:
        return 56;
    case SDL_SCANCODE_KP_PERIOD:
        // Without NumLock the keypad period gives 91, Delete's code.
        return (mod & KMOD_NUM) ? 57 : 91;
    case SDL_SCANCODE_ESCAPE:
        return 84;
    case SDL_SCANCODE_TAB:
        return ShiftPair(shift, 85, 86);
    case SDL_SCANCODE_BACKSPACE:
        return 87;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return 88;
    case SDL_SCANCODE_INSERT:
        return 90;
    case SDL_SCANCODE_DELETE:
        return 91;
    case SDL_SCANCODE_PAUSE:
        return 92;
    case SDL_SCANCODE_HOME:
        return 93;
    case SDL_SCANCODE_END:
        return 94;
    case SDL_SCANCODE_LEFT:
        return 95;
    case SDL_SCANCODE_UP:
        return 96;
    case SDL_SCANCODE_RIGHT:
        return 97;
    case SDL_SCANCODE_DOWN:
        return 98;
    case SDL_SCANCODE_PAGEUP:
        return 99;
    case SDL_SCANCODE_PAGEDOWN:
        return 100;
    case SDL_SCANCODE_LSHIFT:
        return 101;
    case SDL_SCANCODE_RSHIFT:
        return 102;
    case SDL_SCANCODE_LCTRL:
        return 103;
    case SDL_SCANCODE_RCTRL:
        return 104;
    case SDL_SCANCODE_LALT:
        return 105;
    // X11 reports AltGr as the mode key.
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_MODE:
        return 106;
    case SDL_SCANCODE_LGUI:
        return 107;
    case SDL_SCANCODE_RGUI:
        return 108;
    case SDL_SCANCODE_APPLICATION:
        return 109;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return 110;
    case SDL_SCANCODE_CAPSLOCK:
        return 111;
    case SDL_SCANCODE_SCROLLLOCK:
        return 136;
    default:
        return MediaKey(scancode);
    }
}

uint8_t SdlInput::TranslateModifiers(uint16_t mod)
{
    uint8_t modifiers = 0;
    // KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover the left and right keys, so either side sets
    // the bit.
    if (mod & KMOD_SHIFT)
        modifiers |= JModifierShift;
    if (mod & KMOD_CTRL)
        modifiers |= JModifierCtrl;
    if (mod & KMOD_ALT)
        modifiers |= JModifierAlt;
    return modifiers;
}

JVector<JString> SdlInput::TranslateText(const char* utf8, uint16_t mod)
{
    JVector<JString> texts;
    // Only the left Alt blocks text; the right Alt, used as AltGr, still types.
    if (mod & KMOD_LALT)
        return texts;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    while (*bytes != 0) {
        // The lead byte gives the UTF-8 length: one below 0x80, then two, three or four from 0xC0,
        // 0xE0 and 0xF0. A stray continuation byte counts as one and is dropped below.
        int length = *bytes < 0x80 ? 1 : *bytes >= 0xF0 ? 4 : *bytes >= 0xE0 ? 3 : *bytes >= 0xC0 ? 2 : 1;
        int available = 1;
        // Counts the continuation bytes actually present; the terminating zero is none, so the
        // scan never passes the string's end.
        while (available < length && (bytes[available] & 0xC0) == 0x80)
            ++available;
        // A cut sequence is dropped, as is any control character.
        if (available == length && *bytes >= 0x20 && *bytes != 0x7F && (*bytes & 0xC0) != 0x80)
            texts.Append(JString(bytes, length));
        // Moves past what was read even when it was dropped, so a cut lead byte is skipped and the
        // ASCII byte after it still becomes its own text. Each pass advances at least one byte.
        bytes += available;
    }
    return texts;
}
