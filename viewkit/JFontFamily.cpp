/*
 * Picks a face in one pass, keeping the face closest in weight for each of the three styles. It
 * then returns the requested style's face, or else the first style that has any.
 */
#include <viewkit/JFontFamily.h>

#include <cstdlib>

JFontFace* JFontFamily::ChooseFace(int style, int weight) const
{
    constexpr int StyleCount = 3;
    // Since distances start at 255, a face 255 or more weight units from the request is never
    // chosen.
    int bestDistance[StyleCount] = {255, 255, 255};
    JFontFace* best[StyleCount] = {};
    for (JFontFace* face : mFaces) {
        if (face->mStyle < 0 || face->mStyle >= StyleCount)
            continue;
        const int distance = std::abs(face->mWeight - weight);
        if (distance < bestDistance[face->mStyle]) {
            bestDistance[face->mStyle] = distance;
            best[face->mStyle] = face;
        }
    }
    if (style >= 0 && style < StyleCount && best[style])
        return best[style];
    for (JFontFace* face : best)
        if (face)
            return face;
    return nullptr;
}
