#include "audio/AlsaQuiet.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace audio {

#if defined(__linux__)
namespace {
// libasound's snd_lib_error_handler_t. The library is reached through dlopen: SDL already brings
// it in (linked, or loaded when its audio starts), and one call is not worth a build dependency
// of its own.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void discardAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
} // namespace

void quietAlsaMessages()
{
    // Kept open for the rest of the program, so SDL's copy is this one and the handler stays.
    static void* const library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return;
    if (auto set =
            reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler")))
        set(&discardAlsaMessage);
}
#else
void quietAlsaMessages() {}
#endif

} // namespace audio
