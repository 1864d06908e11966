#pragma once

#include <viewkit/JWidget.h>
#include <viewkit/SdlWindow.h>

#include <SDL.h>

// Queues a left click at a point of a widget, as the system would report it
// to the widget's native window; the GUI loop delivers it.
inline void QueueClick(JWidget* widget, JPoint point)
{
    JWidget* window = widget;
    while (!window->OwnsWindow())
        window = window->ParentWidget();
    for (JWidget* w = widget; w != window; w = w->ParentWidget())
        point = w->MapToParent(point);
    uint32_t id = static_cast<SdlWindow*>(window->Window())->WindowID();

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id;
    motion.motion.x = point.x;
    motion.motion.y = point.y;
    SDL_PushEvent(&motion);
    for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event button{};
        button.type = type;
        button.button.windowID = id;
        button.button.button = SDL_BUTTON_LEFT;
        button.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        button.button.clicks = 1;
        button.button.x = point.x;
        button.button.y = point.y;
        SDL_PushEvent(&button);
    }
}
