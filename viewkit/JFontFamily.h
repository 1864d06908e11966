#pragma once

#include <corekit/JVector.h>
#include <viewkit/JFontFace.h>
#include <viewkit/ViewKitExport.h>

// The faces of one family in registration order. The font manager owns the
// families and their faces.
class VIEWKIT_API JFontFamily
{
public:
    void Append(JFontFace* face) { mFaces.Append(face); }
    const JVector<JFontFace*>& Faces() const { return mFaces; }

    // The face of the requested style closest in weight; a style without any
    // face falls back to upright, then italic, then oblique. Ties keep the
    // face registered first.
    JFontFace* ChooseFace(int style, int weight) const;

private:
    JVector<JFontFace*> mFaces;
};
