/*
 * Forwards clipboard text to SDL; SetText succeeds when SDL returns 0.
 */
#include <viewkit/SdlClipBoard.h>

#include <SDL.h>

bool SdlClipBoard::HasText()
{
    return SDL_HasClipboardText() == SDL_TRUE;
}

JString SdlClipBoard::Text()
{
    char* text = SDL_GetClipboardText();
    // A null reply from SDL yields an empty string.
    if (text == nullptr)
        return {};
    JString result(text);
    SDL_free(text);
    return result;
}

bool SdlClipBoard::SetText(const JString& text)
{
    return SDL_SetClipboardText(text.Data()) == 0;
}
