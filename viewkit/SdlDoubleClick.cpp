#include <viewkit/SdlDoubleClick.h>

#include <SDL.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

uint32_t SdlDoubleClick::Interval()
{
    const char* hint = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME);
    uint32_t interval = 0;
    if (hint && std::from_chars(hint, hint + std::strlen(hint), interval).ec == std::errc() && interval > 0)
        return interval;
    return DefaultInterval;
}

bool SdlDoubleClick::Press(uint32_t window, int button, JPoint point, uint32_t timestamp, int sdlClicks)
{
    // SDL's count uses the same time and a wider radius: a press it does not
    // count as a second one (an event a program pushed, say) is none.
    const bool twice = mPending && sdlClicks >= 2 && window == mWindow && button == mButton &&
                       std::abs(point.x - mPoint.x) <= Radius && std::abs(point.y - mPoint.y) <= Radius &&
                       timestamp - mTimestamp <= Interval();
    mPending = !twice;
    mWindow = window;
    mButton = button;
    mPoint = point;
    mTimestamp = timestamp;
    return twice;
}
