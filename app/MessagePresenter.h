#pragma once
// How the game shows the player a message: one line "caption: text" on standard error, then a
// modal box that returns once the player closes it. The layers below hand their failures up as
// UserMessage values; only the application shows them.
#include "common/UserMessage.h"

// The modal part, replaceable by tests. Null: standard error only.
using MessagePresenter = void (*)(const char* caption, const char* text);

// The game's box: SDL's simple message box when an X display is reachable (the Windows message
// box under _WIN32), nothing without a display. When the box cannot be shown (SDL's X11 box needs
// the X core fonts, for one), a line starting with kMessageBoxNotShown and giving the reason
// follows on standard error.
void showModalBox(const char* caption, const char* text);

// Prints the message, then hands it to present while the quit signals have their default action
// (nothing polls for a quit request while a box waits). Nothing for an empty message.
void presentMessage(const UserMessage& message, MessagePresenter present);
