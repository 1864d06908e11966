#pragma once

#include <cstdlib>

// fontconfig names families and ranks fonts by the locale's language: font
// tests pin it before the font system starts.
inline void PinFontLocale()
{
    setenv("LANG", "en_US.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("LANGUAGE");
    unsetenv("FC_LANG");
}
