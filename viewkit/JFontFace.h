#pragma once

#include <corekit/JString.h>
#include <corekit/JVector.h>
#include <viewkit/ViewKitExport.h>

// One installed face as fontconfig lists it. The record's address is the
// face identifier the FreeType cache manager hands back to the face requester.
struct JFontFace
{
    JString mFile;
    JString mFamily;
    int mIndex = 0; // face within a collection file
    int mStyle = 0; // 0 upright, 1 italic, 2 oblique
    int mWeight = 80;
};
