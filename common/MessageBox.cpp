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
#endif

namespace {
MessageBoxPresenter g_presenter = &defaultMessageBoxPresenter;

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
    MessageBoxA(nullptr, text, caption, MB_ICONWARNING);
#else
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, nullptr) != 0) {
        std::fprintf(stderr, "%s%s)\n", kMessageBoxNotShown, SDL_GetError());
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
