// tumblor-uidemo: the 2D layer in a real window. Shows sprites in the three blend modes, tinted,
// rotated and scaled; the launch button in its normal, hot and pressed states plus a live one
// that takes mouse and keyboard (Tab, Enter); and bitmap text at two scales.
//   tumblor-uidemo [--data DIR] [--shot FILE.png] [--frames N]
// --data DIR uses DIR/ui.zip and DIR/font.png, DIR/fontbignum.png when they load; otherwise the
// demo paints stand-in images itself. --shot saves frame N (default 3) and exits.
#include "tools/options/ToolOptions.h"
#include "tools/uidemo/DemoImages.h"
#include "ui/BackBuffer.h"
#include "ui/Font.h"
#include "ui/Gui.h"
#include "ui/SpriteRenderer.h"
#include "ui/UiImageSet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

using namespace irr;
using video::SColor;

namespace {

// Serves the painted stand-in images under made-up names; files otherwise.
class DemoRenderer : public SpriteRenderer {
public:
    using SpriteRenderer::SpriteRenderer;
    // The renderer keeps one reference to each added image and drops them all only when it is
    // destroyed.
    ~DemoRenderer() override
    {
        for (auto& entry : images_)
            entry.second->drop();
    }
    // A null image from a failed paint is not stored, so later loads of that name go on to the
    // file lookup.
    void add(const char* name, video::IImage* image)
    {
        if (image)
            images_[name] = image;
    }
    using SpriteRenderer::createImageFromFile;
    // Hands out the stored image with an extra grab, so the caller can drop it as it would an
    // image made from a file while the stored reference stays valid.
    video::IImage* createImageFromFile(const char* fileName) override
    {
        // A null file name is looked up as the empty string.
        auto it = images_.find(fileName ? fileName : "");
        if (it == images_.end())
            return SpriteRenderer::createImageFromFile(fileName);
        it->second->grab();
        return it->second;
    }

private:
    std::map<std::string, video::IImage*> images_;
};

class DemoInput : public IEventReceiver {
public:
    bool OnEvent(const SEvent& event) override
    {
        if (event.EventType == EET_MOUSE_INPUT_EVENT) {
            const SEvent::SMouseInput& m = event.MouseInput;
            // The position is updated on every mouse event before a press or release is reported,
            // so the GUI sees each press at the newest position.
            gui.mouseMove(m.X, m.Y);
            if (m.Event == EMIE_LMOUSE_PRESSED_DOWN)
                gui.mouseDown();
            if (m.Event == EMIE_LMOUSE_LEFT_UP)
                gui.mouseUp();
        } else if (event.EventType == EET_KEY_INPUT_EVENT && event.KeyInput.PressedDown) {
            GuiKey key;
            key.character = s32(event.KeyInput.Char);
            key.shift = event.KeyInput.Shift;
            key.control = event.KeyInput.Control;
            switch (event.KeyInput.Key) {
            case KEY_TAB: key.code = key.shift ? GUI_KEY_BACKTAB : GUI_KEY_TAB; break;
            case KEY_RETURN: key.code = GUI_KEY_ENTER; break;
            // Escape only sets quit, which the main loop's condition checks before each frame.
            case KEY_ESCAPE: quit = true; return true;
            // All other keys go back unhandled and never reach the GUI.
            default: return false;
            }
            gui.keyInput(key);
        }
        // Mouse events and the keys passed to the GUI still return false, leaving them unhandled
        // for Irrlicht.
        return false;
    }
    GuiContext gui;
    bool quit = false;
};

struct Options {
    std::string dataDir, shot;
    // The frame number --shot saves, counted from 1.
    int frames = 3;
};

const char* const kUsage =
    "usage: tumblor-uidemo [--data DIR] [--shot FILE.png] [--frames N]\n"
    "  --data DIR      use DIR/ui.zip, DIR/font.png and DIR/fontbignum.png when they load\n"
    "                  (otherwise the demo paints stand-in images itself)\n"
    "  --shot FILE     save frame N as a PNG file and exit\n"
    "  --frames N      the frame --shot saves (default 3)\n"
    "  --help          this text\n";

const option kOptions[] = {{"data", required_argument, nullptr, 'd'},
                           {"shot", required_argument, nullptr, 's'},
                           {"frames", required_argument, nullptr, 'f'},
                           {"help", no_argument, nullptr, 'h'},
                           {nullptr, 0, nullptr, 0}};

// Fills o from the command line; false with the exit code in exitCode when the program ends here.
bool parseOptions(int argc, char** argv, Options& o, int& exitCode)
{
    ToolOptions args("tumblor-uidemo", kOptions);
    long long value = 0;
    // Help, a bad number and an unknown option each end parsing with their own exit code; only
    // help exits with 0.
    for (int c; (c = args.next(argc, argv)) != -1;) {
        switch (c) {
        case 'h':
            std::fputs(kUsage, stdout);
            exitCode = 0;
            return false;
        case 'd': o.dataDir = args.value(); break;
        case 's': o.shot = args.value(); break;
        case 'f':
            if (!args.number(args.value(), "--frames", 1, 1000000, value)) {
                exitCode = kUsageExit;
                return false;
            }
            o.frames = static_cast<int>(value);
            break;
        default: exitCode = kUsageExit; return false;
        }
    }
    // Leftover operands are refused.
    if (ToolOptions::operandIndex() < argc) {
        exitCode = args.fail(std::string("unexpected argument '") +
                             argv[ToolOptions::operandIndex()] + "'");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    // exitCode lives only in this if and is used only when parsing ends the program.
    if (int exitCode = 0; !parseOptions(argc, argv, options, exitCode))
        return exitCode;
    DemoInput input;
    // An 800 x 600 window with 32-bit colour, not fullscreen, whose input goes to DemoInput.
    IrrlichtDevice* device = createDevice(video::EDT_OPENGL, core::dimension2d<u32>(800, 600), 32,
                                          false, false, false, &input);
    if (!device) {
        std::fprintf(stderr, "tumblor-uidemo: no OpenGL device\n");
        return 1;
    }
    device->setWindowCaption(L"Tumblor 2D layer");
    video::IVideoDriver* driver = device->getVideoDriver();
    auto renderer = std::make_unique<DemoRenderer>(device);

    // Interface images and fonts: the game's own data when given, else painted stand-ins.
    UiImageSet uiImages;
    std::unique_ptr<BitmapFont> textFont, numberFont;
    // Each step runs only if the one before it succeeded: a data folder was given, ui.zip was
    // mounted, and the UI images loaded. Otherwise textFont stays null, and painted fonts are made
    // below.
    if (!options.dataDir.empty() &&
        device->getFileSystem()->addFileArchive((options.dataDir + "/ui.zip").c_str(), true, true,
                                                io::EFAT_ZIP) &&
        loadUiImages(renderer.get(), uiImages)) {
        textFont =
            std::make_unique<BitmapFont>(renderer.get(), (options.dataDir + "/font.png").c_str());
        numberFont = std::make_unique<BitmapFont>(renderer.get(),
                                                  (options.dataDir + "/fontbignum.png").c_str());
        // Both fonts must load; on either failure only textFont is reset, which is enough for the
        // check below to replace both.
        if (!textFont->load() || !numberFont->load())
            textFont.reset();
    }
    Sprite* buttonImages[3] = {uiImages.at(UI_BUTTON), uiImages.at(UI_BUTTON_HOT),
                               uiImages.at(UI_BUTTON_HOT_ACTIVE)};
    // Only the first button image is tested, and painted faces replace all three together: the
    // normal face in one colour, the hot and pressed faces in a lighter colour, with the pressed
    // one darker at the top.
    if (!buttonImages[0]) {
        const SColor face(255, 70, 110, 170);
        renderer->add("demo:button", makeButtonFace(driver, 192, 56, face, false));
        renderer->add("demo:button-hot",
                      makeButtonFace(driver, 192, 56, SColor(255, 90, 150, 220), false));
        renderer->add("demo:button-hot-active",
                      makeButtonFace(driver, 192, 56, SColor(255, 90, 150, 220), true));
        buttonImages[0] = renderer->loadSprite("demo:button", SF_DEFAULT);
        buttonImages[1] = renderer->loadSprite("demo:button-hot", SF_DEFAULT);
        buttonImages[2] = renderer->loadSprite("demo:button-hot-active", SF_DEFAULT);
    }
    // Cells of 24 and 48 pixels are painted from a fixed system font path. If the file cannot be
    // read, makeFontImage returns null and add stores nothing, so the names fall through to the
    // file lookup.
    if (!textFont) {
        const char* ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        renderer->add("demo:font", makeFontImage(driver, ttf, 24));
        renderer->add("demo:fontbignum", makeFontImage(driver, ttf, 48));
        textFont = std::make_unique<BitmapFont>(renderer.get(), "demo:font");
        numberFont = std::make_unique<BitmapFont>(renderer.get(), "demo:fontbignum");
        if (!textFont->load() || !numberFont->load()) {
            std::fprintf(stderr, "tumblor-uidemo: cannot build the fonts\n");
            device->drop();
            return 1;
        }
    }
    textFont->setSpacing(-1);

    renderer->add("demo:disc", makeSoftDisc(driver, 64, SColor(255, 255, 160, 40)));
    renderer->add("demo:checker", makeChecker(driver, 64, 8));
    // These two sprites are owned here; button sprites made from painted images are deleted by
    // hand at the end.
    std::unique_ptr<Sprite> disc(renderer->loadSprite("demo:disc", SF_DEFAULT));
    std::unique_ptr<Sprite> checker(renderer->loadSprite("demo:checker", SF_DEFAULT));
    // Without disc, checker or a normal button image, nothing can be drawn, so the device is
    // dropped and the program exits with 1.
    if (!disc || !checker || !buttonImages[0]) {
        std::fprintf(stderr, "tumblor-uidemo: cannot make the sprites\n");
        device->drop();
        return 1;
    }
    // buttonImages[1] is passed twice, so two of the skin's four looks share the hot image.
    ButtonSkin skin(buttonImages[0], buttonImages[1], buttonImages[1], buttonImages[2]);
    // Fixed states for the row of examples: mouse away, over the second, pressed on the third.
    GuiContext shown[3];
    // Each example context gets the mouse 10 pixels inside its button's top left, matching x = 40
    // + 250 * i and y = 240 in the loop: shown[1] sits at (300, 250) over its button, and shown[2]
    // at (550, 250) also presses. shown[0] never gets a position.
    shown[1].mouseMove(290 + 10, 240 + 10);
    shown[2].mouseMove(540 + 10, 240 + 10);
    shown[2].mouseDown();

    const u8 white[4] = {255, 255, 255, 255};
    const u8 yellow[4] = {255, 220, 90, 255};
    const u8 red[4] = {255, 60, 60, 255};
    const u8 cyan[4] = {120, 220, 255, 255};
    int clicks = 0, frame = 0;
    const u32 start = device->getTimer()->getTime();
    while (device->run() && !input.quit) {
        // Seconds since the loop began, which drive the rotation and the scale pulse.
        const f32 t = f32(device->getTimer()->getTime() - start) * 0.001f;
        driver->beginScene(true, true, SColor(0, 0, 0, 0));
        driver->draw2DRectangle(core::rect<s32>(0, 0, 800, 600), SColor(0xff484848),
                                SColor(0xff484848), SColor(0xff1c1c1c), SColor(0xff1c1c1c));
        renderer->beginPass();
        textFont->drawText(400, 20, "Tumblor 2D layer", SF_CENTER_X, white);

        // Row of sprites, each centred on its column at y 130.
        const char* labels[6] = {"alpha", "add", "multiply", "tint", "rotate", "scale"};
        for (int i = 0; i < 6; ++i)
            textFont->drawText(90 + 124 * i, 180, labels[i], SF_CENTER_X, cyan);
        disc->draw(BLEND_ALPHA, SF_CENTER_X | SF_CENTER_Y, 90, 130);
        // Two overlapping additive discs show the sum where they cross.
        disc->draw(BLEND_ADD, SF_CENTER_X | SF_CENTER_Y, 204, 120);
        disc->draw(BLEND_ADD, SF_CENTER_X | SF_CENTER_Y, 224, 140);
        checker->draw(BLEND_ALPHA, SF_CENTER_X | SF_CENTER_Y, 338, 130);
        // The multiply disc is drawn over a checker so the blend has something to darken.
        disc->draw(BLEND_MULTIPLY, SF_CENTER_X | SF_CENTER_Y, 338, 130);
        checker->draw(BLEND_ALPHA, SF_TINT | SF_CENTER_X | SF_CENTER_Y, 462, 130, red);
        checker->setRotation(t);
        checker->draw(BLEND_ALPHA, SF_TRANSFORM | SF_ROTATE | SF_CENTER_X | SF_CENTER_Y, 586, 130);
        // The scale swings between 0.6 and 1.4 with a period of pi seconds.
        disc->setScale(1.0f + 0.4f * std::sin(t * 2.0f));
        disc->draw(BLEND_ALPHA, SF_TRANSFORM | SF_SCALE | SF_CENTER_X | SF_CENTER_Y, 710, 130);

        // The button in its three looks.
        const char* states[3] = {"normal", "hot", "pressed"};
        for (int i = 0; i < 3; ++i) {
            const f32 x = 40.0f + 250.0f * i, y = 240.0f;
            // Each fixed context runs a full begin, button, end cycle so its state picks the look;
            // the button's result is ignored.
            shown[i].begin(0, true);
            shown[i].button(x, y, -1, &skin, 0, 0);
            shown[i].end();
            textFont->drawText(x + skin.width() * 0.5f, y + skin.height() * 0.5f, "LAUNCH",
                               SF_CENTER_X | SF_CENTER_Y, 1.0f, white);
            textFont->drawText(int(x + skin.width() / 2), int(y + skin.height() + 6), states[i],
                               SF_CENTER_X, cyan);
        }

        // Text at two scales.
        textFont->drawText(40, 360, "The quick brown fox jumps over the lazy dog. 0123456789", 0,
                           white);
        textFont->drawText(40.0f, 392.0f, "Scaled 1.5x, tinted", 0, 1.5f, yellow);
        char score[32];
        // Shows 12000 before any click and grows by 1000 with each click of the live button.
        std::snprintf(score, sizeof score, "%d", 1000 * (clicks + 12));
        numberFont->drawText(400.0f, 520.0f, score, SF_CENTER_X | SF_BOTTOM, 1.0f, white);

        // The live launch button, bottom right.
        const f32 bx = 800.0f - skin.width() - 20.0f, by = 600.0f - skin.height() - 20.0f;
        input.gui.begin(0, true);
        // True when the live button is clicked; its mouse and key state comes from DemoInput's
        // events, which device->run delivers.
        if (input.gui.button(bx, by, -1, &skin, 0, 0))
            ++clicks;
        input.gui.end();
        char label[32];
        std::snprintf(label, sizeof label, "clicks: %d", clicks);
        textFont->drawText(bx + skin.width() * 0.5f, by + skin.height() * 0.5f, label,
                           SF_CENTER_X | SF_CENTER_Y, 1.0f, white);
        renderer->endPass();

        ++frame;
        // With --shot, the back buffer just drawn is captured on frame N before endScene, and the
        // loop ends afterwards. A failed save is only reported, and the program still exits with
        // 0.
        const bool last = !options.shot.empty() && frame >= options.frames;
        if (last) {
            video::IImage* shot = captureBackBuffer(driver);
            if (!shot || !driver->writeImageToFile(shot, options.shot.c_str()))
                std::fprintf(stderr, "tumblor-uidemo: cannot save %s\n", options.shot.c_str());
            if (shot)
                shot->drop();
        }
        driver->endScene();
        if (last)
            break;
    }
    // When the set holds no sprites, the three button sprites were made here by loadSprite and are
    // deleted by hand; otherwise they belong to uiImages, cleared below.
    if (uiImages.sprites.empty())
        for (Sprite* image : buttonImages)
            delete image;
    // The fonts and UI images are released before the device is dropped.
    textFont.reset();
    numberFont.reset();
    uiImages.clear();
    device->drop();
    return 0;
}
