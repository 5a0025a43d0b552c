/*
 * Builds, prints and flattens messages for the player. formatV bounds every printf-style format to
 * kMessageBoxBufferSize, and formatUserMessage copies only the length it reports into the message.
 */
#include "common/UserMessage.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
std::size_t formatV(char* buffer, const char* format, va_list args)
{
    const int n = std::vsnprintf(buffer, kMessageBoxBufferSize, format, args);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the text would have had uncut, so it is clamped to what was
    // stored: a 3000-character text gives 2047.
    return static_cast<std::size_t>(n) < kMessageBoxBufferSize ? static_cast<std::size_t>(n)
                                                               : kMessageBoxBufferSize - 1;
}
} // namespace

std::size_t formatMessageText(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::size_t n = formatV(buffer, format, args);
    va_end(args);
    return n;
}

UserMessage formatUserMessage(const char* caption, const char* format, ...)
{
    char text[kMessageBoxBufferSize];
    va_list args;
    va_start(args, format);
    const std::size_t n = formatV(text, format, args);
    va_end(args);
    UserMessage message;
    message.caption = caption;
    message.text.assign(text, n);
    return message;
}

void printUserMessage(const UserMessage& message)
{
    if (message.empty())
        return;
    std::fprintf(stderr, "%s: %s\n", message.caption.c_str(), message.text.c_str());
    std::fflush(stderr);
}

void printAndEndProcess(const UserMessage& message)
{
    printUserMessage(message);
    // _Exit skips destructors, atexit handlers and stdio flushing, which is why the line was
    // flushed to standard error just before.
    std::_Exit(1);
}

std::string oneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    // Line breaks at the end became spaces above, so they are trimmed here as well: "a" followed
    // by a line break comes back as "a".
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}
