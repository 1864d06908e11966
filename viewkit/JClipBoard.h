#pragma once

#include <corekit/JString.h>
#include <viewkit/ViewKitExport.h>

// The toolkit's clipboard, as the platform supplies it.
class VIEWKIT_API JClipBoard
{
public:
    JClipBoard() = delete;

    static bool HasText();
    static JString Text();
    [[nodiscard]] static bool SetText(const JString& text);
};
