#include "common/MessageBox.h"

#include "common/QuitSignal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <SDL.h>
#include <dlfcn.h>
#endif

namespace {
MessageBoxPresenter g_presenter = &defaultMessageBoxPresenter;

#ifndef _WIN32
// SDL's box is looked up when first needed rather than linked, so that the programs built on
// these helpers without any SDL use (the data tool) do not carry SDL. The game has SDL loaded
// already for its audio, and then this finds that same copy.
struct SdlBox {
    decltype(&SDL_ShowSimpleMessageBox) show = nullptr;
    decltype(&SDL_GetError) error = nullptr;
    const char* missing = nullptr; // why there is no box
};

const SdlBox& sdlBox()
{
    static const SdlBox box = [] {
        SdlBox b;
        void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW);
        if (!lib) {
            b.missing = "SDL 2 cannot be loaded";
            return b;
        }
        b.show = reinterpret_cast<decltype(b.show)>(dlsym(lib, "SDL_ShowSimpleMessageBox"));
        b.error = reinterpret_cast<decltype(b.error)>(dlsym(lib, "SDL_GetError"));
        if (!b.show || !b.error) {
            b.show = nullptr;
            b.missing = "SDL 2 has no message box";
        }
        return b;
    }();
    return box;
}
#endif

std::size_t formatV(char* buffer, const char* format, va_list args)
{
    const int n = std::vsnprintf(buffer, kMessageBoxBufferSize, format, args);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<std::size_t>(n) < kMessageBoxBufferSize ? static_cast<std::size_t>(n)
                                                               : kMessageBoxBufferSize - 1;
}
} // namespace

MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter presenter)
{
    MessageBoxPresenter old = g_presenter;
    g_presenter = presenter;
    return old;
}

void defaultMessageBoxPresenter(const char* caption, const char* text)
{
#ifdef _WIN32
    // Modal, no owner window, the warning icon; 0 means no box could be made.
    if (MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONWARNING) == 0) {
        std::fprintf(stderr, "%sWindows error %lu)\n", kMessageBoxNotShown,
                     static_cast<unsigned long>(GetLastError()));
        std::fflush(stderr);
    }
#else
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return;
    const SdlBox& box = sdlBox();
    if (!box.show) {
        std::fprintf(stderr, "%s%s)\n", kMessageBoxNotShown, box.missing);
        std::fflush(stderr);
    } else if (box.show(SDL_MESSAGEBOX_WARNING, caption, text, nullptr) != 0) {
        std::fprintf(stderr, "%s%s)\n", kMessageBoxNotShown, box.error());
        std::fflush(stderr);
    }
#endif
}

std::size_t formatMessageText(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::size_t n = formatV(buffer, format, args);
    va_end(args);
    return n;
}

void showMessageBox(const char* caption, const char* format, ...)
{
    char text[kMessageBoxBufferSize];
    va_list args;
    va_start(args, format);
    formatV(text, format, args);
    va_end(args);

    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (g_presenter) {
        const DefaultQuitSignals modal; // nothing polls for a quit request while the box waits
        g_presenter(caption, text);
    }
}
