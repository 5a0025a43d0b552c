#include "tools/throwsim/ThrowSteps.h"

#include "game/HeadlessGame.h"
#include "game/PlayState.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"

using namespace irr;

scene::ICameraSceneNode* readyCamera(HeadlessGame& game)
{
    scene::ICameraSceneNode* camera = game.device->getSceneManager()->getActiveCamera();
    if (!camera)
        return nullptr;
    const core::dimension2du size = game.device->getVideoDriver()->getScreenSize();
    camera->setAspectRatio(float(size.Width) / float(size.Height));
    camera->updateAbsolutePosition();
    camera->render(); // brings the view matrix up to date without drawing the scene
    return camera;
}

RagdollBody* pickAtPixel(HeadlessGame& game, int x, int y, core::vector3df& point)
{
    scene::ICameraSceneNode* camera = readyCamera(game);
    if (!camera)
        return nullptr;
    const core::line3df ray =
        game.device->getSceneManager()->getSceneCollisionManager()->getRayFromScreenCoordinates(
            core::position2di(x, y), camera);
    core::vector3df normal;
    float distance = 0;
    return pickPart(game.physics().model, ray, point, normal, distance);
}

ThrowRecord flyAndRecord(HeadlessGame& game, RagdollBody* part, const core::vector3df& point)
{
    PlayState& state = *game.state;
    while (state.phase == ThrowPhase::Flying)
        game.step();
    ThrowRecord record;
    record.part = part ? part->fileName : "none";
    record.point[0] = point.X;
    record.point[1] = point.Y;
    record.point[2] = point.Z;
    record.score = state.damageScore;
    for (int i = 0; i < kPartCount; ++i) {
        const RagdollBody* p = ragdollPart(&game.physics(), i);
        record.damage.push_back(p ? p->damage : 0.0f);
    }
    return record;
}

bool clickThrowFromStart(HeadlessGame& game, int x, int y, ThrowRecord& record)
{
    game.start();
    for (int i = 0; i < kAimSteps; ++i)
        game.step();
    core::vector3df point;
    RagdollBody* part = pickAtPixel(game, x, y, point);
    if (!part)
        return false;
    game.state->pushPartAt(part, point);
    record = flyAndRecord(game, part, point);
    return true;
}
