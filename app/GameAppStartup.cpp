// The game half of GameApp: the start-up sequence that follows the framework initialisation and
// the release of the game's resources.
#include "app/GameApp.h"

bool GameApp::initGame()
{
    return true;
}

void GameApp::releaseGame()
{
}
