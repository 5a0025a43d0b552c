#pragma once
// Ending the game from outside: Ctrl+C in a terminal (SIGINT), `timeout` or `kill` (SIGTERM) and a
// logout (SIGHUP) ask the game to quit. The handler only records the request; the main loop and
// the splash wait poll it and leave through the normal shutdown path (states unloaded, window
// closed, audio device released). A second signal while the first is still pending ends the
// process at once, and so does a signal while a modal message box waits for the player, since
// no loop of ours is running then to notice the request.
//
// The audio layer tells SDL to leave these signals alone (SDL would otherwise turn them into a
// quit event that nobody reads).

// Installs the handlers for SIGINT, SIGTERM and (where it exists) SIGHUP.
void installQuitSignalHandlers();
// The signal that asked the game to quit, or 0.
int quitSignal();
// Restores the default action for the signal and raises it again, so that the parent sees the
// process end by that signal after the game shut down cleanly. Does nothing for 0.
void reraiseQuitSignal(int signal);

// While one exists, the quit signals have their default action (a modal wait cannot poll).
class DefaultQuitSignals {
public:
    DefaultQuitSignals();
    ~DefaultQuitSignals();
    DefaultQuitSignals(const DefaultQuitSignals&) = delete;
    DefaultQuitSignals& operator=(const DefaultQuitSignals&) = delete;

private:
    bool restore_;
};
