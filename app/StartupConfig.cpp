#include "app/StartupConfig.h"

StartupConfig gStartupConfig;
