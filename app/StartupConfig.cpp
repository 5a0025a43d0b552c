#include "app/StartupConfig.h"

// Global: read before the device and the application object exist, read-only afterwards.
StartupConfig gStartupConfig;
