// What a world can play: a replay made on its data whose parts, shove points and claimed damage
// its figure and room allow. Records that fail are set aside when they load; a shared file that
// fails is refused with the reason.
#include "throw/Throw.h"

#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"

#include <cstdio>

// Irrlicht's Windows headers define snprintf as _snprintf; the standard function is meant here.
#undef snprintf

using namespace irr;

bool checkReplay(const ThrowWorld& world, const Replay& replay, std::string& error)
{
    return checkReplayData(replay, world.dataHash, error) && checkPlayable(world, replay, error);
}

bool checkPlayable(const ThrowWorld& world, const Replay& replay, std::string& error)
{
    const RagdollModel* model = world.model.get();
    if (!model) {
        error = "no ragdoll to replay with";
        return false;
    }
    for (const ReplayShove& shove : replay.shoves)
        if (!findPart(model, shove.part.c_str())) {
            error = "the replay shoves a part this ragdoll does not have: " + shove.part;
            return false;
        }
    for (const ReplayShove& shove : replay.shoves) {
        if (!world.room.isPointInside(core::vector3df(shove.x, shove.y, shove.z))) {
            char text[120];
            std::snprintf(text, sizeof text,
                          "the replay shoves %s at (%g, %g, %g), outside the room",
                          shove.part.c_str(), shove.x, shove.y, shove.z);
            error = text;
            return false;
        }
    }
    for (const ReplayPartDamage& d : replay.damage) {
        const RagdollBody* part = findPart(model, d.part.c_str());
        if (!part) {
            error = "the replay burns a part this ragdoll does not have: " + d.part;
            return false;
        }
        if (d.damage > maxFlightDamage(part, replay.steps) * 1.00001f) {
            error = "the replay's damage of " + d.part + " is more than a throw can do";
            return false;
        }
    }
    // The most any flight of this length can score (every part burnt at the top speed as often
    // as the burn counts): a cheap first bound. A score under it is trusted only once the replay
    // has reproduced it (a record's check). The cap itself is reachable, as the score is shown: a
    // score that rounds to it is allowed.
    const double most = double(maxTotalDamage(model, replay.steps)) * kScoreScale;
    if (roundedScore(replay.score) > roundedScore(most)) {
        error = "the replay's score " + std::to_string(replay.shownScore) +
            " is more than a throw can reach (" + std::to_string(roundedScore(most)) + ")";
        return false;
    }
    return true;
}
