// Links Irrlicht, ODE, SDL2, Expat, TinyXML, vorbisfile and libopenmpt from the Windows prefix and
// exercises each once, headless: Irrlicht's null device, one ODE step, SDL's audio drivers.
// Prints one line per check and exits 0 when all pass.
#include <SDL.h>
#include <expat.h>
#include <irrlicht.h>
#include <libopenmpt/libopenmpt.h>
#include <ode/ode.h>
#include <tinyxml.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>

static int failures = 0;
static void check(bool ok, const char* what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok)
        ++failures;
}

int main(int, char**)
{ // SDL2main (from sdl2.pc) supplies WinMain
    irr::IrrlichtDevice* dev = irr::createDevice(irr::video::EDT_NULL);
    check(dev != nullptr, "irrlicht null device");
    if (dev) {
        std::printf("     drivers: opengl=%d d3d9=%d d3d8=%d\n",
                    dev->isDriverSupported(irr::video::EDT_OPENGL),
                    dev->isDriverSupported(irr::video::EDT_DIRECT3D9),
                    dev->isDriverSupported(irr::video::EDT_DIRECT3D8));
        dev->drop();
    }

    dInitODE();
    dWorldID world = dWorldCreate();
    dWorldSetGravity(world, 0, -9.81, 0);
    dBodyID body = dBodyCreate(world);
    dWorldStep(world, 0.1);
    const dReal* p = dBodyGetPosition(body);
    check(sizeof(dReal) == sizeof(double) && p[1] < 0, "ode double precision step");
    dWorldDestroy(world);
    dCloseODE();

    check(SDL_Init(SDL_INIT_AUDIO) == 0 || SDL_GetNumAudioDrivers() > 0, "sdl2 audio init");
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        std::printf("     audio driver: %s\n", SDL_GetAudioDriver(i));
    SDL_Quit();

    XML_Parser parser = XML_ParserCreate(nullptr);
    const char xml[] = "<a b='1'/>";
    check(XML_Parse(parser, xml, sizeof xml - 1, 1) == XML_STATUS_OK, "expat parse");
    XML_ParserFree(parser);

    TiXmlDocument doc;
    doc.Parse("<a b='2'/>");
    check(!doc.Error() && doc.RootElement() != nullptr, "tinyxml parse");

    check(openmpt_get_library_version() != 0, "libopenmpt version");
    OggVorbis_File vf;
    check(ov_open_callbacks(nullptr, &vf, "x", 1, OV_CALLBACKS_NOCLOSE) < 0,
          "vorbisfile rejects junk");

    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
