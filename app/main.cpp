#include "app/Startup.h"
#include "common/QuitSignal.h"

namespace {
// After a quit signal the game has shut down cleanly; the parent still learns which signal ended
// it.
int runAndReportSignal()
{
    installQuitSignalHandlers();
    const int code = runGame();
    reraiseQuitSignal(quitSignal());
    return code;
}
} // namespace

#ifdef _WIN32
#include <windows.h>
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return runAndReportSignal();
}
#else
int main()
{
    return runAndReportSignal();
}
#endif
