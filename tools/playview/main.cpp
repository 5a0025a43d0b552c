// tumblor-playview: the play state on OpenGL without the intro or the splash, driven by a fixed
// script of simulated input, writing frames as PNG files (read from the back buffer, which
// works under a virtual X server). It builds the application's members itself: physics,
// interface images, sprite renderer and fonts.
//
//   tumblor-playview [--game-dir DIR] [--out DIR] [--part NAME] [--hide NAME]...
//   tumblor-playview [--game-dir DIR] --frames N [--hide NAME]...
//
// With --frames it measures instead: N frames of the ready scene (with --flight, of a throw in
// flight after a shove on the part), each one update and one drawn frame, the mean time per
// frame, the CPU time per frame of the main thread and of all threads (the software
// rasteriser's included) and the primitives drawn, optionally with named nodes hidden
// ("shadows" hides every shadow volume, "shadows:NAME" the volumes of the nodes NAME or of the
// figure, "ground" the ground tiles). Under callgrind (--instr-atstart=no) the measured frames
// alone are instrumented and dumped as "frames" (scripts/lib/frame-split.sh reads them).
//
// Frames: ready (the figure at the spawn point), picked (marker and small logo), flight (a
// shove in progress), burn (a part glowing on the stones, when one burns), finished (the final
// score swelling).
#include "app/GameApp.h"
#include "app/StartupConfig.h"
#include "game/GameSound.h"
#include "game/PlayState.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "tools/options/ToolOptions.h"
#include "ui/BackBuffer.h"
#include "ui/Font.h"
#include "ui/SpriteRenderer.h"
#include "ui/UiImageSet.h"

#include <irrlicht.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <cstdlib>
#include <vector>

using namespace irr;

namespace {
struct Viewer {
    IrrlichtDevice* device;
    GameApp* app;
    PlayState* state;
    std::string outDir;
    double simTime = 0;
    std::string pendingShot;

    void updates(int count)
    {
        for (int i = 0; i < count; ++i) {
            simTime += 1000.0 / 60.0;
            state->update(static_cast<u32>(simTime));
        }
    }
    void shot(const char* name)
    {
        device->run();
        pendingShot = outDir + "/" + name + ".png";
        std::printf("%s (now %u ms, phase %d, score %.0f)\n", pendingShot.c_str(), state->now,
                    int(state->phase), state->shownScore);
        state->render(device);
    }
    void capture()
    {
        if (pendingShot.empty())
            return;
        if (video::IImage* image = captureBackBuffer(device->getVideoDriver())) {
            device->getVideoDriver()->writeImageToFile(image, pendingShot.c_str());
            image->drop();
        }
        pendingShot.clear();
    }
    core::vector3df partPosition(const char* name)
    {
        RagdollBody* part = findPart(app->physics.model, name);
        const core::vector3d<dReal> p = geomPosition(&part->physics);
        return core::vector3df(float(p.X), float(p.Y), float(p.Z));
    }
    void pointAt(const core::vector3df& world)
    {
        const core::position2di at = device->getSceneManager()
                                         ->getSceneCollisionManager()
                                         ->getScreenCoordinatesFrom3DPosition(world);
        SEvent::SMouseInput move{};
        move.X = at.X;
        move.Y = at.Y;
        move.Event = EMIE_MOUSE_MOVED;
        state->onMouseMove(move);
    }
    void press()
    {
        SEvent::SMouseInput m{};
        m.Event = EMIE_LMOUSE_PRESSED_DOWN;
        state->onMouseDown(m);
        m.Event = EMIE_LMOUSE_LEFT_UP;
        state->onMouseUp(m);
    }
    float hottestGlow()
    {
        float glow = 0;
        for (auto& entry : app->physics.model->bodies)
            glow = std::max(glow, entry.second->glow);
        return glow;
    }
};

bool loadInterface(IrrlichtDevice* device, GameApp& app)
{
    if (!device->getFileSystem()->addFileArchive("data/ui.zip", true, true, io::EFAT_ZIP))
        return false;
    app.spriteRenderer = new SpriteRenderer(device);
    if (!loadUiImages(app.spriteRenderer, app.uiImages))
        return false;
    app.textFont = new BitmapFont(app.spriteRenderer, "data/font.png");
    app.numberFont = new BitmapFont(app.spriteRenderer, "data/fontbignum.png");
    if (!app.textFont->load() || !app.numberFont->load())
        return false;
    app.textFont->setSpacing(-1);
    return true;
}

void releaseInterface(GameApp& app)
{
    delete app.textFont;
    delete app.numberFont;
    app.textFont = app.numberFont = nullptr;
    app.uiImages.clear();
    delete app.spriteRenderer;
    app.spriteRenderer = nullptr;
}
// "shadows:NAME" names the shadow volumes of the nodes called NAME; the figure's parts have no
// names, so "shadows:figure" stands for theirs.
bool castsHiddenShadow(scene::ISceneNode* node, const std::string& name)
{
    if (node->getType() != scene::ESNT_SHADOW_VOLUME || name.rfind("shadows:", 0) != 0)
        return false;
    const std::string caster = node->getParent()->getName();
    return name == "shadows:" + (caster.empty() ? std::string("figure") : caster);
}
// Hides nodes by name ("shadows": every shadow volume, "shadows:NAME" those of one caster,
// "ground": the ground tiles).
void hideNodes(scene::ISceneNode* node, const std::vector<std::string>& names)
{
    for (scene::ISceneNode* child : node->getChildren()) {
        for (const std::string& name : names)
            if (name == child->getName() ||
                (name == "shadows" && child->getType() == scene::ESNT_SHADOW_VOLUME) ||
                (name == "ground" && (child->getID() & ~0xff) == 0x444E4700) ||
                castsHiddenShadow(child, name))
                child->setVisible(false);
        hideNodes(child, names);
    }
}

double cpuMsSince(clockid_t clock, const timespec& from)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec - from.tv_sec) * 1e3 + double(now.tv_nsec - from.tv_nsec) / 1e6;
}

void measureFrames(IrrlichtDevice* device, PlayState& state, Viewer& viewer, int frames,
                   const std::vector<std::string>& hidden, bool flight, const char* part)
{
    hideNodes(device->getSceneManager()->getRootSceneNode(), hidden);
    state.enter(0);
    viewer.updates(30);
    for (int i = 0; i < 5; ++i)
        state.render(device); // shadow volumes and textures settle in the first frames
    if (flight) {
        viewer.pointAt(viewer.partPosition(part));
        viewer.updates(1);
        viewer.press();
    }
    ITimer* timer = device->getTimer();
    const u32 start = timer->getRealTime();
    timespec cpu0{}, main0{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &main0);
    u32 primitives = 0;
    int measured = 0;
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    for (; measured < frames && (!flight || state.phase == ThrowPhase::Flying); ++measured) {
        device->run(); // the engine's clock drives the animators and the steam
        viewer.updates(1);
        state.render(device);
        primitives = device->getVideoDriver()->getPrimitiveCountDrawn();
    }
    CALLGRIND_DUMP_STATS_AT("frames");
    CALLGRIND_STOP_INSTRUMENTATION;
    const u32 elapsed = timer->getRealTime() - start;
    const double mainMs = cpuMsSince(CLOCK_THREAD_CPUTIME_ID, main0);
    const double cpuMs = cpuMsSince(CLOCK_PROCESS_CPUTIME_ID, cpu0);
    const double n = measured > 0 ? double(measured) : 1.0;
    std::printf("%d frames, %.2f ms per frame, %.2f ms main thread CPU per frame, %.2f ms CPU per "
                "frame, %u primitives per frame\n",
                measured, double(elapsed) / n, mainMs / n, cpuMs / n, primitives);
}
const char* const kUsage =
    "usage: tumblor-playview [--game-dir DIR] [--out DIR] [--part NAME] [--hide NAME]...\n"
    "       tumblor-playview [--game-dir DIR] --frames N [--flight] [--hide NAME]...\n"
    "  --game-dir DIR  the game folder holding data/ (default: the working directory)\n"
    "  --out DIR       where the frames go as PNG files (default: the working directory)\n"
    "  --part NAME     the part the script points at and shoves (default Thorax)\n"
    "  --frames N      measure N frames of the ready scene instead of writing frames\n"
    "  --flight        with --frames: measure frames of a throw in flight instead\n"
    "  --hide NAME     hide the nodes called NAME; \"shadows\" every shadow volume,\n"
    "                  \"shadows:NAME\" those of NAME (\"shadows:figure\": the figure's),\n"
    "                  \"ground\" the ground tiles (may be given again)\n"
    "  --help          this text\n";

const option kOptions[] = {
    {"game-dir", required_argument, nullptr, 'g'}, {"out", required_argument, nullptr, 'o'},
    {"part", required_argument, nullptr, 'p'},     {"frames", required_argument, nullptr, 'f'},
    {"flight", no_argument, nullptr, 'F'},         {"hide", required_argument, nullptr, 'H'},
    {"help", no_argument, nullptr, 'h'},           {nullptr, 0, nullptr, 0}};
} // namespace

int main(int argc, char** argv)
{
    std::string gameDir = ".", outDir = ".", partName = "Thorax";
    int frames = 0;
    bool flight = false;
    std::vector<std::string> hidden;
    ToolOptions args("tumblor-playview", kOptions);
    long long value = 0;
    for (int c; (c = args.next(argc, argv)) != -1;) {
        switch (c) {
        case 'h': std::fputs(kUsage, stdout); return 0;
        case 'g': gameDir = args.value(); break;
        case 'o': outDir = args.value(); break;
        case 'p': partName = args.value(); break;
        case 'H': hidden.push_back(args.value()); break;
        case 'F': flight = true; break;
        case 'f':
            if (!args.number(args.value(), "--frames", 0, 1000000, value))
                return kUsageExit;
            frames = static_cast<int>(value);
            break;
        default: return kUsageExit;
        }
    }
    if (ToolOptions::operandIndex() < argc)
        return args.fail(std::string("unexpected argument '") + argv[ToolOptions::operandIndex()] +
                         "'");
    outDir = std::filesystem::absolute(outDir).string();
    std::filesystem::current_path(gameDir);

    IrrlichtDevice* device =
        createDevice(video::EDT_OPENGL, core::dimension2du(1280, 720), 32, false, true, false);
    if (!device) {
        std::fprintf(stderr, "no OpenGL device\n");
        return 1;
    }
    int result = 0;
    {
        GameApp app(device);
        app.sounds = [](int) {};
        app.config.image_mouse_cursor = true;
        PlayState* state = new PlayState;
        UserMessage modelError;
        if (!app.initFramework(device) || !app.physics.init(modelError) ||
            !loadInterface(device, app) || !state->load()) {
            printUserMessage(modelError);
            std::fprintf(stderr, "loading failed\n");
            result = 1;
        } else {
            Viewer viewer{device, &app, state, outDir, 0.0, {}};
            if (frames > 0) {
                measureFrames(device, *state, viewer, frames, hidden, flight, partName.c_str());
                frames = -1;
            }
        }
        if (frames < 0) {
        } else if (result == 0) {
            Viewer viewer{device, &app, state, outDir, 0.0, {}};
            state->setBeforeEndScene([&viewer] { viewer.capture(); });
            hideNodes(device->getSceneManager()->getRootSceneNode(), hidden);
            state->enter(0);
            viewer.updates(30);
            viewer.shot("ready");
            viewer.shot("ready"); // shadow volumes are built during the first frame

            viewer.pointAt(viewer.partPosition(partName.c_str()));
            viewer.updates(1);
            viewer.shot("picked");
            viewer.press();
            viewer.updates(40);
            viewer.shot("flight");

            bool burnt = false;
            while (state->phase == ThrowPhase::Flying) {
                viewer.updates(1);
                if (!burnt && viewer.hottestGlow() > 0.9f) {
                    viewer.updates(2); // the glow tints the mesh at the next steps
                    viewer.shot("burn");
                    burnt = true;
                }
                if (state->now % 1000 < 17 && !burnt) { // shove again towards the stove
                    viewer.shot("flight_again");
                    viewer.pointAt(viewer.partPosition(partName.c_str()));
                    viewer.updates(1);
                    viewer.press();
                }
            }
            viewer.updates(20);
            viewer.shot("finished");
        }
        delete state;
        releaseInterface(app);
    }
    device->drop();
    return result;
}
