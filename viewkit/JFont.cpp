/*
 * Thin wrappers over the font manager. Construction looks up the family and picks its nearest
 * face, and the static calls read or replace the manager's shared state.
 */
#include <viewkit/JFont.h>

#include <viewkit/JFontFamily.h>
#include <viewkit/JFontManager.h>

JFont::JFont(const JString& family, int size, Style style, Weight weight) : mSize(size)
{
    // An unknown family leaves mFace null, which then stands for the default font.
    if (JFontFamily* found = JFontManager::GetFamily(family))
        mFace = found->ChooseFace(style, weight);
}

JString JFont::Family() const
{
    return mFace ? mFace->mFamily : JString();
}

JList<JString> JFont::Families()
{
    JList<JString> names;
    for (const auto& [name, family] : JFontManager::DataBase())
        names.Append(name);
    return names;
}

JString JFont::AddExternalFont(const JString& path)
{
    JFontFace* face = JFontManager::AddExternalFont(path);
    return face ? face->mFamily : JString();
}

JFont& JFont::DefaultFont()
{
    // A reference to the manager's stored font, which SetDefaultFont overwrites.
    return JFontManager::DefaultFont();
}

void JFont::SetDefaultFont(const JFont& font)
{
    JFontManager::DefaultFont() = font;
}
