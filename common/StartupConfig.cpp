/*
 * Defines gStartupConfig, the one program-wide StartupConfig object.
 */
#include "common/StartupConfig.h"

StartupConfig gStartupConfig;
