// Preloaded into the game by a test (LD_PRELOAD), it prints a line for every engine device the
// process makes ("engine device made: driver N") on standard error and then makes it as asked,
// so a test counts devices without touching the game. The engine exports createDeviceEx with C
// linkage; the next definition is the engine's own.
#include <irrlicht.h>

#include <dlfcn.h>

#include <cstdio>

extern "C" irr::IrrlichtDevice* createDeviceEx(const irr::SIrrlichtCreationParameters& params)
{
    using Create = irr::IrrlichtDevice* (*)(const irr::SIrrlichtCreationParameters&);
    static const Create engine = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "createDeviceEx"));
    std::fprintf(stderr, "engine device made: driver %d\n", int(params.DriverType));
    std::fflush(stderr);
    return engine ? engine(params) : nullptr;
}
