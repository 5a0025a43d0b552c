/*
 * Opens a null-driver device of the requested size with the engine's log turned off.
 */
#include "support/NullDevice.h"

irr::IrrlichtDevice* openNullDevice(irr::core::dimension2du screenSize)
{
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_NULL;
    params.WindowSize = screenSize;
    params.LoggingLevel = irr::ELL_NONE;
    return irr::createDeviceEx(params);
}
