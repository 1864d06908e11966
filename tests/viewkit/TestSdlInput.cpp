/*
 * Checks SdlInput's translation of SDL key presses, modifier states and typed text into toolkit
 * values. KeyTable lists the expected toolkit code for each scancode and keycode, unshifted and
 * shifted, with NumLock on and off, and one test runs every row through TranslateKey with and
 * without KMOD_NUM. Further tests cover keyboard layouts, the modifier mask and how text is cut
 * into one string per character.
 */
#include <corekit/JString.h>
#include <corekit/JVector.h>
#include <viewkit/JEvent.h>
#include <viewkit/SdlInput.h>

#include <SDL.h>
#include <gtest/gtest.h>

namespace {
struct KeyRow
{
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    bool shift;
    // The toolkit code with NumLock on and off (NoKey: no event).
    int numLockOn;
    int numLockOff;
};

JVector<KeyRow> KeyTable()
{
    JVector<KeyRow> rows;
    // both adds an unshifted and a shifted row, each with the same code whatever NumLock's state.
    auto both = [&](SDL_Scancode scancode, SDL_Keycode keycode, int up, int down) {
        rows.Append({scancode, keycode, false, up, up});
        rows.Append({scancode, keycode, true, down, down});
    };
    // same adds a key whose code shift does not change.
    auto same = [&](SDL_Scancode scancode, SDL_Keycode keycode, int code) {
        both(scancode, keycode, code, code);
    };
    for (int digit = 1; digit <= 9; ++digit)
        both(SDL_Scancode(SDL_SCANCODE_1 + digit - 1), SDLK_0 + digit, digit, 9 + digit);
    both(SDL_SCANCODE_0, SDLK_0, 0, 19);
    both(SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 20, 21);
    both(SDL_SCANCODE_MINUS, SDLK_MINUS, 22, 23);
    both(SDL_SCANCODE_EQUALS, SDLK_EQUALS, 24, 25);
    both(SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 26, 28);
    both(SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, 27, 29);
    both(SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 30, 31);
    both(SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 33, 32);
    both(SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 34, 35);
    both(SDL_SCANCODE_COMMA, SDLK_COMMA, 36, 38);
    both(SDL_SCANCODE_PERIOD, SDLK_PERIOD, 37, 39);
    both(SDL_SCANCODE_SLASH, SDLK_SLASH, 40, 41);
    same(SDL_SCANCODE_SPACE, SDLK_SPACE, 42);
    // The keypad digits are the cursor block without NumLock; 5 is nothing.
    const int withoutNumLock[] = {90, 94, 98, 100, 95, SdlInput::NoKey, 97, 93, 96, 99};
    // Keypad rows carry SDLK_UNKNOWN, so translation must go by scancode; with NumLock, KP_d gives
    // 43+d, and shift changes nothing.
    for (int digit = 0; digit <= 9; ++digit) {
        auto scancode = SDL_Scancode(digit == 0 ? SDL_SCANCODE_KP_0 : SDL_SCANCODE_KP_1 + digit - 1);
        for (bool shift : {false, true})
            rows.Append({scancode, SDLK_UNKNOWN, shift, 43 + digit, withoutNumLock[digit]});
    }
    same(SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 53);
    same(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 54);
    same(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 55);
    same(SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 56);
    // Only the unshifted row: with NumLock 57, without it 91, the same code as Delete.
    rows.Append({SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, 57, 91});
    // Letters run from 58 for A to 83 for Z.
    for (int letter = 0; letter < 26; ++letter)
        same(SDL_Scancode(SDL_SCANCODE_A + letter), SDLK_a + letter, 58 + letter);
    same(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 84);
    both(SDL_SCANCODE_TAB, SDLK_TAB, 85, 86);
    same(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 87);
    same(SDL_SCANCODE_RETURN, SDLK_RETURN, 88);
    // Keypad Enter gives the same code as Return.
    same(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 88);
    same(SDL_SCANCODE_INSERT, SDLK_INSERT, 90);
    same(SDL_SCANCODE_DELETE, SDLK_DELETE, 91);
    same(SDL_SCANCODE_PAUSE, SDLK_PAUSE, 92);
    same(SDL_SCANCODE_HOME, SDLK_HOME, 93);
    same(SDL_SCANCODE_END, SDLK_END, 94);
    same(SDL_SCANCODE_LEFT, SDLK_LEFT, 95);
    same(SDL_SCANCODE_UP, SDLK_UP, 96);
    same(SDL_SCANCODE_RIGHT, SDLK_RIGHT, 97);
    same(SDL_SCANCODE_DOWN, SDLK_DOWN, 98);
    same(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 99);
    same(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 100);
    same(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 101);
    same(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 102);
    same(SDL_SCANCODE_LCTRL, SDLK_LCTRL, 103);
    same(SDL_SCANCODE_RCTRL, SDLK_RCTRL, 104);
    same(SDL_SCANCODE_LALT, SDLK_LALT, 105);
    same(SDL_SCANCODE_RALT, SDLK_RALT, 106);
    // SDL_SCANCODE_MODE shares right Alt's code 106.
    same(SDL_SCANCODE_MODE, SDLK_MODE, 106);
    same(SDL_SCANCODE_LGUI, SDLK_LGUI, 107);
    same(SDL_SCANCODE_RGUI, SDLK_RGUI, 108);
    same(SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 109);
    same(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 110);
    same(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 111);
    for (int key = 0; key < 12; ++key)
        same(SDL_Scancode(SDL_SCANCODE_F1 + key), SDLK_F1 + key, 112 + key);
    // F13 to F24 give 124 to 135, so the F24 row added at the end repeats the last of these.
    for (int key = 0; key < 12; ++key)
        same(SDL_Scancode(SDL_SCANCODE_F13 + key), SDLK_F13 + key, 124 + key);
    same(SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 136);
    const SDL_Scancode media[] = {
        SDL_SCANCODE_AC_BACK,    SDL_SCANCODE_AC_FORWARD,   SDL_SCANCODE_AC_REFRESH, SDL_SCANCODE_AC_STOP,
        SDL_SCANCODE_AC_SEARCH,  SDL_SCANCODE_AC_BOOKMARKS, SDL_SCANCODE_AC_HOME,    SDL_SCANCODE_AUDIOMUTE,
        SDL_SCANCODE_VOLUMEDOWN, SDL_SCANCODE_VOLUMEUP,     SDL_SCANCODE_AUDIONEXT,  SDL_SCANCODE_AUDIOPREV,
        SDL_SCANCODE_AUDIOSTOP,  SDL_SCANCODE_AUDIOPLAY,    SDL_SCANCODE_MAIL,       SDL_SCANCODE_MEDIASELECT,
        SDL_SCANCODE_COMPUTER,   SDL_SCANCODE_CALCULATOR,
    };
    // The 18 media keys give 137 to 154, each keycode derived from its scancode.
    for (int key = 0; key < 18; ++key)
        same(media[key], SDL_SCANCODE_TO_KEYCODE(media[key]), 137 + key);
    // PrintScreen gives NoKey with either NumLock state, so it makes no event.
    same(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, SdlInput::NoKey);
    same(SDL_SCANCODE_F24, SDLK_F24, 135);
    return rows;
}
} // namespace

TEST(SdlInput, KeyTableWithNumLockOnAndOff)
{
    for (const KeyRow& row : KeyTable()) {
        // Shift is given as left shift only.
        uint16_t shift = row.shift ? KMOD_LSHIFT : KMOD_NONE;
        SCOPED_TRACE(testing::Message() << SDL_GetScancodeName(row.scancode) << " shift " << row.shift);
        EXPECT_EQ(SdlInput::TranslateKey(row.scancode, row.keycode, shift | KMOD_NUM), row.numLockOn);
        EXPECT_EQ(SdlInput::TranslateKey(row.scancode, row.keycode, shift), row.numLockOff);
    }
}

TEST(SdlInput, LettersFollowTheLayout)
{
    // The key in the A position typing 'q' (AZERTY) is Q.
    EXPECT_EQ(SdlInput::TranslateKey(SDL_SCANCODE_A, SDLK_q, KMOD_NONE), 58 + 16);
    // A digit-row key stays a digit whatever it types.
    EXPECT_EQ(SdlInput::TranslateKey(SDL_SCANCODE_1, SDLK_AMPERSAND, KMOD_NONE), 1);
}

TEST(SdlInput, Modifiers)
{
    struct Case
    {
        uint16_t mod;
        uint8_t modifiers;
    };
    // Left and right keys map to the same modifier bit; NumLock and CapsLock add nothing.
    const Case cases[] = {
        {KMOD_NONE, 0},
        {KMOD_LSHIFT, JModifierShift},
        {KMOD_RSHIFT, JModifierShift},
        {KMOD_LCTRL, JModifierCtrl},
        {KMOD_RCTRL, JModifierCtrl},
        {KMOD_LALT, JModifierAlt},
        {KMOD_RALT, JModifierAlt},
        {KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT, JModifierShift | JModifierCtrl | JModifierAlt},
        {KMOD_NUM | KMOD_CAPS, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlInput::TranslateModifiers(c.mod), c.modifiers) << c.mod;
}

TEST(SdlInput, TextBecomesOneEventPerCharacter)
{
    struct Case
    {
        const char* text;
        uint16_t mod;
        JVector<JString> expected;
    };
    // Text is split into one string per UTF-8 character, of one, three or four bytes. Tab, return,
    // escape and delete are dropped; left Alt drops the text, while right Alt and MODE keep it. A
    // cut multi-byte sequence is dropped and the character after it kept.
    const Case cases[] = {
        {"a", KMOD_NONE, {"a"}},
        {"a\xE2\x82\xAC\xF0\x9F\x98\x80", KMOD_NONE, {"a", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}},
        {"\t\r\x1B\x7F"
         "b",
         KMOD_NONE,
         {"b"}},
        {"x", KMOD_LALT, {}},
        {"@", KMOD_RALT, {"@"}},
        {"\xE2\x82\xAC", KMOD_MODE, {"\xE2\x82\xAC"}},
        // A cut sequence is dropped, the rest kept.
        {"\xE2\x82"
         "c",
         KMOD_NONE,
         {"c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlInput::TranslateText(c.text, c.mod), c.expected) << c.text;
}
