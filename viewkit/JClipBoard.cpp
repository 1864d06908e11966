/*
 * Static clipboard access that forwards each call unchanged to the clipboard object the platform
 * layer supplies.
 */
#include <viewkit/JClipBoard.h>
#include <viewkit/Platform.h>
#include <viewkit/PlatformClipBoard.h>

bool JClipBoard::HasText()
{
    return Platform::GetPlatformClipBoard()->HasText();
}

JString JClipBoard::Text()
{
    return Platform::GetPlatformClipBoard()->Text();
}

bool JClipBoard::SetText(const JString& text)
{
    return Platform::GetPlatformClipBoard()->SetText(text);
}
