#pragma once

#include <corekit/JString.h>
#include <viewkit/ViewKitExport.h>

// The system clipboard, text only where the system offers no images.
class VIEWKIT_API PlatformClipBoard
{
public:
    virtual ~PlatformClipBoard() = default;

    virtual bool HasText() = 0;
    virtual bool HasImage() = 0;
    // Empty when the clipboard holds no text.
    virtual JString Text() = 0;
    [[nodiscard]] virtual bool SetText(const JString& text) = 0;
};
