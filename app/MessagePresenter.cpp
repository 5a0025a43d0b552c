/*
 * Shows messages to the player. presentMessage prints the line before anything else, so the player
 * still gets it on standard error when showModalBox finds no display or cannot make a box.
 */
#include "app/MessagePresenter.h"

#include "common/QuitSignal.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <SDL.h>
#endif

void showModalBox(const char* caption, const char* text)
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
    // When DISPLAY is unset or empty, no box is attempted and no reason line is printed.
    if (!display || !*display)
        return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, nullptr) != 0) {
        std::fprintf(stderr, "%s%s)\n", kMessageBoxNotShown, SDL_GetError());
        std::fflush(stderr);
    }
#endif
}

void presentMessage(const UserMessage& message, MessagePresenter present)
{
    if (message.empty())
        return;
    printUserMessage(message);
    if (present) {
        // The guard lives only for the duration of the call that shows the box.
        const DefaultQuitSignals modal;
        present(message.caption.c_str(), message.text.c_str());
    }
}
