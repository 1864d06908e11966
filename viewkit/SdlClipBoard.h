#pragma once

#include <viewkit/PlatformClipBoard.h>

// SDL2 offers text only: HasImage is always false.
class SdlClipBoard : public PlatformClipBoard
{
public:
    bool HasText() override;
    bool HasImage() override { return false; }
    JString Text() override;
    [[nodiscard]] bool SetText(const JString& text) override;
};
