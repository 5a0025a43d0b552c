#pragma once
// A message for the player as a value: the caption and text of the modal box the game shows for
// a start-up, loading or sound failure. The layers below the application build these and hand
// them up; the application shows the box (app/MessagePresenter.h), while tools and tests print
// the same "caption: text" line on standard error and never see a box.
#include <cstddef>
#include <string>

constexpr std::size_t kMessageBoxBufferSize = 2048;
// Starts the line the application writes when its box could not be shown, followed by the reason.
constexpr const char* kMessageBoxNotShown = "(message box not shown: ";

struct UserMessage {
    std::string caption; // empty: nothing to tell
    std::string text;
    bool fatal = false; // the game cannot go on: it ends with exit code 1 once this is shown

    bool empty() const { return caption.empty(); }
};

// Formats the text printf-style into a kMessageBoxBufferSize buffer (longer texts are cut).
UserMessage formatUserMessage(const char* caption, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The text for one line of standard error: line breaks become spaces, trailing spaces go.
std::string oneLine(std::string text);

// Writes "caption: text" as one line to standard error (flushed); nothing for an empty message.
void printUserMessage(const UserMessage& message);

// Formats into buffer (size kMessageBoxBufferSize), truncating; returns the text's length.
std::size_t formatMessageText(char* buffer, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Prints the message and ends the process at once with exit code 1, running nothing on the way
// out (no destructors, no atexit handlers). For a failure that cannot be returned from (inside a
// library's callback) when no one above installed a handler of their own.
[[noreturn]] void printAndEndProcess(const UserMessage& message);
