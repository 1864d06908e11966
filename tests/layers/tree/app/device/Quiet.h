// Includes of the shell that the preprocessor never follows; the pages read
// this header beside the shell's.
/* The device once drew itself:
#include <app/shell/Skin.h>
*/
// #include <app/shell/Skin.h>
#if 0
#include <app/shell/Skin.h>
#elif 1
#include <app/common/Language.h>
#else
#include <app/shell/Window.h>
#endif
inline int Quiet()
{
    const char* sample = R"(
#include <app/shell/Skin.h>
)";
    return sample[0];
}
