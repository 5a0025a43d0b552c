#include "app/CommandLine.h"
#include "app/Startup.h"
#include "common/QuitSignal.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#endif

namespace {
// After a quit signal the game has shut down cleanly; the parent still learns which signal ended
// it.
int runAndReportSignal(const std::string& replayFile)
{
    installQuitSignalHandlers();
    const int code = runGame(replayFile);
    reraiseQuitSignal(quitSignal());
    return code;
}

// A replay named relative to where the game was started, as a path that stays right once the
// game changes folder.
std::string absoluteFile(const std::string& file)
{
    std::error_code failed;
    const std::filesystem::path path = std::filesystem::absolute(file, failed);
    return failed ? file : path.string();
}

int start(const std::string& program, const std::vector<std::string>& arguments)
{
    CommandLine commandLine = parseCommandLine(arguments);
    const int answered = answerCommandLine(commandLine, program);
    if (answered >= 0)
        return answered;
    if (!commandLine.replayFile.empty())
        commandLine.replayFile = absoluteFile(commandLine.replayFile);
#ifdef _WIN32
    // Opened from Explorer (a file association, a shortcut) the game starts in any folder; it
    // reads config.xml and data\ from its own.
    wchar_t exe[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        std::error_code failed;
        std::filesystem::current_path(std::filesystem::path(exe).parent_path(), failed);
    }
#endif
    return runAndReportSignal(commandLine.replayFile);
}
} // namespace

#ifdef _WIN32
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // The runtime's narrow arguments, in the same code page as the file functions that open them.
    std::vector<std::string> arguments;
    for (int i = 1; i < __argc; ++i)
        arguments.emplace_back(__argv[i]);
    return start("tumblor", arguments);
}
#else
int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // The name the messages use: the binary's own, without the folder it was started from.
    const std::string program =
        argc > 0 && argv[0][0] ? std::filesystem::path(argv[0]).filename().string() : "";
    return start(program.empty() ? "tumblor" : program, arguments);
}
#endif
