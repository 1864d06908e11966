#pragma once

#include <viewkit/JWidget.h>
#include <viewkit/SdlWindow.h>

#include <SDL.h>

// The native window's ID of a widget's window.
inline uint32_t NativeWindowId(JWidget* widget)
{
    return static_cast<SdlWindow*>(widget->Window())->WindowID();
}

// Queues a left click at a point of a widget, as the system would report it
// to the widget's native window; the GUI loop delivers it.
inline void QueueClick(JWidget* widget, JPoint point)
{
    JWidget* window = widget;
    while (!window->OwnsWindow())
        window = window->ParentWidget();
    for (JWidget* w = widget; w != window; w = w->ParentWidget())
        point = w->MapToParent(point);
    uint32_t id = NativeWindowId(window);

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

// Queues Esc pressed at the widget's native window, as the system reports it
// to the window that has the keyboard.
inline void QueueEscape(JWidget* widget)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = NativeWindowId(widget);
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
}

// Queues text typed at the widget's native window.
inline void QueueText(JWidget* widget, const char* text)
{
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    typed.text.windowID = NativeWindowId(widget);
    SDL_strlcpy(typed.text.text, text, sizeof(typed.text.text));
    SDL_PushEvent(&typed);
}
