#include "app/Startup.h"

#ifdef _WIN32
#include <windows.h>
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return runGame();
}
#else
int main()
{
    return runGame();
}
#endif
