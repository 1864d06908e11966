#pragma once

#include <corekit/JList.h>
#include <corekit/JString.h>
#include <viewkit/ViewKitExport.h>

struct JFontFace;

// A font is a registered face and a pixel size. A font without a face stands
// for the default font at the default font's size wherever text is drawn or
// measured.
class VIEWKIT_API JFont
{
public:
    enum Style
    {
        Normal = 0,
        Italic = 1,
        Oblique = 2,
    };
    // fontconfig's weight scale; 80 is regular.
    using Weight = int;

    JFont() = default;
    JFont(const JString& family, int size, Style style, Weight weight);

    JFontFace* Face() const { return mFace; }
    int Size() const { return mSize; }
    JString Family() const;

    static JList<JString> Families();
    // Registers a font file for this process only; the empty text when the
    // file is not a font fontconfig can describe.
    static JString AddExternalFont(const JString& path);
    static JFont& DefaultFont();
    static void SetDefaultFont(const JFont& font);

    bool operator==(const JFont&) const = default;

private:
    JFontFace* mFace = nullptr;
    int mSize = 0;
};
