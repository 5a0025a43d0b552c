// The game half of GameApp: the start-up sequence that follows the framework initialisation —
// physics, splash frame, interface images, fonts, states (the play state loads the scene here,
// while the splash shows), the splash wait and the audio — and the release of those resources.
#include "app/GameApp.h"

#include "app/IntroState.h"
#include "app/GameWindow.h"
#include "app/KeyTable.h"
#include "audio/SoundSystem.h"
#include "common/QuitSignal.h"
#include "game/PlayState.h"
#include "game/SceneLoading.h"
#include "ui/Font.h"
#include "ui/SpriteRenderer.h"
#include "ui/UiImageSet.h"

#include <iterator>
#include <string>
#include <vector>

#include <cstdlib>

using namespace irr;

namespace {
const char* const kTextFontFile = "data/font.png";
const char* const kNumberFontFile = "data/fontbignum.png";
} // namespace

bool SplashSkipReceiver::OnEvent(const SEvent& event)
{
    if (event.EventType == EET_MOUSE_INPUT_EVENT &&
        event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN)
        skip = true;
    if (event.EventType == EET_KEY_INPUT_EVENT && event.KeyInput.PressedDown &&
        keyAction(event.KeyInput) == KeyAction::Launch)
        skip = true;
    return skip;
}

u32 GameApp::showSplash()
{
    Sprite* splash = spriteRenderer->loadSprite("data/splash_qz.png", SF_DEFAULT);
    const core::dimension2du screen = driver->getScreenSize();
    driver->beginScene(true, true, video::SColor(0));
    driver->draw2DRectangle(
        core::recti(0, 0, static_cast<s32>(screen.Width), static_cast<s32>(screen.Height)),
        video::SColor(0xff484848), video::SColor(0xff484848), video::SColor(0xff1c1c1c),
        video::SColor(0xff1c1c1c));
    spriteRenderer->beginPass();
    if (splash)
        splash->draw(BLEND_ALPHA, SF_CENTER_X | SF_CENTER_Y, static_cast<s32>(screen.Width / 2),
                     static_cast<s32>(screen.Height / 2));
    spriteRenderer->endPass();
    driver->endScene();
    releaseSprite(splash, driver); // shown once: its texture leaves the driver with it
    return ownerDevice->getTimer()->getTime();
}

void GameApp::waitSplash(u32 splashTime)
{
    ownerDevice->setEventReceiver(&splashSkip);
    for (;;) {
        const s32 remaining =
            static_cast<s32>(splashTime + 3000 - ownerDevice->getTimer()->getTime());
        const bool skipped = splashSkip.skip;
        ownerDevice->run();
        if (skipped || remaining <= 0 || quitSignal())
            break;
        ownerDevice->sleep(1, false); // a short rest instead of spinning a core
    }
}

void GameApp::tell(const UserMessage& message)
{
    presentMessage(message, presenter);
    if (message.fatal)
        std::exit(1); // at once, as the failure was met: nothing of the start-up is undone
}

void GameApp::tellState(const std::string& text)
{
    if (currentState)
        currentState->showNotice(text);
}

void GameApp::endOnPhysicsFailure(const UserMessage& message)
{
    presentMessage(message, instance ? instance->presenter : &showModalBox);
    std::_Exit(1); // ODE cannot be returned to, and nothing is being written: end where it stands
}

bool GameApp::initGame()
{
    SoundSystem::prefetch(); // the sounds decode on a worker while the splash and scene load
    setPhysicsFailureHandler(&endOnPhysicsFailure);
    enterStoredDisplay();
    u32 splashTime = 0;
    if (!loadGame(true, splashTime))
        return false;
    waitSplash(splashTime);

    applySoundSettings();      // muted from the first sample on
    tell(SoundSystem::init()); // a sample that cannot be loaded ends the game here
    tell(SoundSystem::setMusicEnabled(config.music_enabled));
    if (SoundSystem::isAvailable())
        SoundSystem::setEffectsEnabled(config.sfx_enabled);
    SoundSystem::stopMusic();
    tell(SoundSystem::playMusic(0));
    return true;
}

bool GameApp::loadGame(bool splash, u32& splashTime)
{
    UserMessage modelError;
    if (!physics.init(modelError)) {
        tell(modelError); // a broken model file ends the game here
        return false;
    }

    spriteRenderer = new SpriteRenderer(ownerDevice);
    setWindowIcon(ownerDevice, spriteRenderer);
    if (splash)
        splashTime = showSplash();

    if (!ownerDevice->getFileSystem()->addFileArchive("data/ui.zip", true, true, io::EFAT_ZIP))
        return false;
    // The interface images, the fonts and then the scene's textures decode on a worker while
    // the textures of the ones before are made here; the engine takes the scene's when the
    // scene names them.
    std::vector<std::string> images(std::begin(kUiImageFiles), std::end(kUiImageFiles));
    images.insert(images.end(), {kTextFontFile, kNumberFontFile});
    if (!mountSceneArchives(ownerDevice->getFileSystem(), &images))
        return false;
    spriteRenderer->prefetchImages(images);
    spriteRenderer->serveEngineImages();
    if (!loadUiImages(spriteRenderer, uiImages))
        return false;

    textFont = new BitmapFont(spriteRenderer, kTextFontFile);
    if (!textFont->load())
        return false;
    textFont->setSpacing(-1);
    numberFont = new BitmapFont(spriteRenderer, kNumberFontFile);
    if (!numberFont->load())
        return false;
    // The same fonts at two and three times the size, read when a larger HUD first needs them.
    textFont->addFinerImages({2, 3});
    numberFont->addFinerImages({2, 3});

    if (config.image_mouse_cursor)
        ownerDevice->getCursorControl()->setVisible(false);

    statesOk = true;
    states.push_back(nullptr);
    registerState(new IntroState, kIntroState);
    PlayStateDef play;
    play.keepRecords = true; // the player's last and best throws in the user's data folder
    play.replayToOpen = replayFile;
    play.beforeEndScene = [this] { takeScreenshotIfAsked(); };
    registerState(new PlayState(play), kPlayState);
    return statesOk;
}

void GameApp::releaseGame()
{
    delete textFont;
    textFont = nullptr;
    delete numberFont;
    numberFont = nullptr;
    delete spriteRenderer;
    spriteRenderer = nullptr;
    physics.shutdown();
    if (GameApp::instance == this)
        setPhysicsFailureHandler(nullptr);
    uiImages.clear();
}
