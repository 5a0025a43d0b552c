#pragma once
// The modal message every start-up and loading failure uses. The text is formatted printf-style
// into a 2048-byte buffer (longer texts are cut). One line "caption: text" always goes to
// standard error; when a display is available a modal box shows it too and the call returns once
// the player closes it.
#include <cstddef>

constexpr std::size_t kMessageBoxBufferSize = 2048;
constexpr const char* kMessageBoxNotShown = "(message box not shown: ";

void showMessageBox(const char* caption, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The modal part, replaceable by tests. The default shows an SDL simple message box when an X
// display is reachable (or the Windows message box under _WIN32); SDL is found at run time, not
// linked. When the box cannot be shown (SDL's X11 box needs the X core fonts, for one), a line
// starting with kMessageBoxNotShown and giving the reason follows the message on standard error.
using MessageBoxPresenter = void (*)(const char* caption, const char* text);
MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter presenter);
void defaultMessageBoxPresenter(const char* caption, const char* text);

// Formats into buffer (size kMessageBoxBufferSize), truncating; returns the text's length.
std::size_t formatMessageText(char* buffer, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
