// Stand-in until the per-user configuration store lands: nothing is stored.
#include "app/UserConfig.h"

std::string userConfigPath()
{
    return std::string();
}

bool storeUserSettings(const std::vector<std::pair<std::string, std::string>>&, std::string& error)
{
    error = "this build keeps no per-user configuration";
    return false;
}
