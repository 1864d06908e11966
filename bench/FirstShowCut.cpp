// Preloaded into the programs BenchStartUp starts (LD_PRELOAD): the first SDL
// timer a program sets, the wait before its first main window appears, ends
// after a millisecond instead, so that the benchmark times the start-up itself.
// Every later timer runs as set.

#include <SDL.h>

#include <atomic>
#include <dlfcn.h>

extern "C" SDL_TimerID SDL_AddTimer(Uint32 interval, SDL_TimerCallback callback, void* parameter)
{
    using AddTimer = SDL_TimerID (*)(Uint32, SDL_TimerCallback, void*);
    static const auto next = reinterpret_cast<AddTimer>(dlsym(RTLD_NEXT, "SDL_AddTimer"));
    static std::atomic<bool> first{true};
    return next(first.exchange(false) ? 1 : interval, callback, parameter);
}
