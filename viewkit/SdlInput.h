#pragma once

#include <corekit/JString.h>
#include <corekit/JVector.h>
#include <viewkit/ViewKitExport.h>

#include <cstdint>

// SDL key and text input in the toolkit's terms. Arguments are SDL's
// scancode, key code and modifier state (SDL_Keymod).
class VIEWKIT_API SdlInput
{
public:
    SdlInput() = delete;

    static constexpr int NoKey = -1;

    // The toolkit key code, or NoKey for a key that makes no event. Letters
    // follow the layout, other keys their position; keys that differ with
    // Shift read it from mod, keypad keys read NumLock.
    static int TranslateKey(int scancode, int32_t keycode, uint16_t mod);
    // JModifierShift, JModifierCtrl, JModifierAlt.
    static uint8_t TranslateModifiers(uint16_t mod);
    // One text per typed character; none for control characters, or while
    // the left Alt is held (AltGr still types).
    static JVector<JString> TranslateText(const char* utf8, uint16_t mod);
};
