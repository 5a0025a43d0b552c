#include "common/QuitSignal.h"

#include <csignal>

namespace {
// Global: a signal handler can reach nothing else.
volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_installed = 0;

const int kSignals[] = {
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

extern "C" void onQuitSignal(int signal)
{
    if (g_signal != 0) {
        // Asked twice: the shutdown did not come in time, so end now.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_signal = signal;
#if defined(_WIN32)
    std::signal(signal, &onQuitSignal); // the Windows runtime resets the handler on delivery
#endif
}

void setAll(void (*handler)(int))
{
    for (int s : kSignals) {
#if defined(_WIN32)
        std::signal(s, handler);
#else
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: a blocking call returns and the loop sees the request
        sigaction(s, &action, nullptr);
#endif
    }
}
} // namespace

void installQuitSignalHandlers()
{
    setAll(&onQuitSignal);
    g_installed = 1;
}

int quitSignal()
{
    return g_signal;
}

void reraiseQuitSignal(int signal)
{
    if (signal == 0)
        return;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

DefaultQuitSignals::DefaultQuitSignals() : restore_(g_installed != 0)
{
    if (restore_)
        setAll(SIG_DFL);
}

DefaultQuitSignals::~DefaultQuitSignals()
{
    if (restore_)
        setAll(&onQuitSignal);
}
