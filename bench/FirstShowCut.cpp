// Preloaded into the programs BenchStartUp starts (LD_PRELOAD): the first SDL
// timer a program sets, the wait before its first main window appears, ends
// after a millisecond instead, so that the benchmark times the start-up itself.
// Every later timer runs as set. The interval it cut is appended, as a line,
// to the file that FIRST_SHOW_CUT_RECORD names: the benchmark reads there
// that the wait was cut, instead of guessing it from the time a start took.

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void Record(Uint32 interval)
{
    const char* path = std::getenv("FIRST_SHOW_CUT_RECORD");
    const int file = path ? open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
    if (file < 0)
        return;
    const std::string line = std::to_string(interval) + "\n";
    (void)!write(file, line.data(), line.size());
    close(file);
}

} // namespace

extern "C" SDL_TimerID SDL_AddTimer(Uint32 interval, SDL_TimerCallback callback, void* parameter)
{
    using AddTimer = SDL_TimerID (*)(Uint32, SDL_TimerCallback, void*);
    static const auto next = reinterpret_cast<AddTimer>(dlsym(RTLD_NEXT, "SDL_AddTimer"));
    static std::atomic<bool> first{true};
    if (!first.exchange(false))
        return next(interval, callback, parameter);
    Record(interval);
    return next(1, callback, parameter);
}
