#pragma once
// A throw as a value: its steps, its shoves, its recording (a live throw) or its playback (a
// replay), its checkpoints, where a replay parted from its record, and its score. It drives a
// PhysicsSystem it is given (the game's own in play, a private one built from the ThrowWorld
// anywhere else) and answers in events: a shove landed, the flight began, a part burnt, a
// checkpoint differed, the figure left the room, the flight is over. It plays no sound, writes no
// notice and knows no window: the play state turns the events into sounds and notices, a record
// check on a worker only reads the outcome.
//
// A live throw: reset, then launch or shove (the first shove launches), then one update per
// fixed step until it is over after kThrowSteps physics steps; every shove is recorded at the
// step it landed, and a pose hash every kReplayCheckInterval steps and at the end. A replay:
// startReplay, then one update per step; its shoves land at their recorded steps and it ends
// after the recorded number of steps, so a throw comes out bit for bit as it was recorded.
//
// Copying a throw copies all of it; restore() then brings a fresh physics (built from the same
// world, say on a new device) to the very step the throw had reached.
#include "throw/Replay.h"
#include "throw/ThrowWorld.h"

#include <irrlicht.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class PhysicsSystem;
class RagdollBody;

// The push of a shove: world force units, horizontal, towards the stove.
constexpr double kPushForce = 3000.0;

// How a replay first parted from its record.
struct ReplayDivergence {
    bool found = false;
    uint32_t step = 0; // the first checkpoint that differed
    uint64_t recorded = 0, here = 0;
};

enum class ThrowEventType {
    ShoveLanded,       // a shove pushed part at point (the player's, or a replay's at its step)
    Launched,          // the flight began (after the shove that launched it, if any)
    Burn,              // part touched the stones and the burn counted
    CheckpointDiffers, // the replay's pose first parted from its record (step, recorded, here)
    LeftRoom,          // the replay flung the figure out of the room: the throw stopped at step
    Finished,          // the flight is over after step steps
};

struct ThrowEvent {
    ThrowEventType type = ThrowEventType::Finished;
    uint32_t step = 0;               // flight steps taken when it happened
    std::string part;                // ShoveLanded, Burn: the part's name in the model
    irr::core::vector3df point;      // ShoveLanded
    uint64_t recorded = 0, here = 0; // CheckpointDiffers
};
using ThrowEvents = std::vector<ThrowEvent>;

class Throw {
public:
    enum class Stage { Ready, Flying, Over };

    Throw() = default;
    // A throw in world (shared, never written), Ready.
    explicit Throw(std::shared_ptr<const ThrowWorld> world);

    // The figure back at the spawn point with the physics clock at nowMs; Ready, nothing
    // recorded or played.
    void reset(PhysicsSystem& physics, uint32_t nowMs);
    // Starts the flight without a shove (Space, the launch button). Only when Ready.
    void launch(uint32_t nowMs, ThrowEvents& events);
    // Shoves part at point (world) towards the stove with kPushForce, during the next physics
    // step; launches a Ready throw. False, and nothing done, without a stove or a part of this
    // physics, once the throw is over, or while a replay flies (its shoves are its own).
    bool shove(PhysicsSystem& physics, RagdollBody* part, const irr::core::vector3df& point,
               uint32_t nowMs, ThrowEvents& events);
    // Resets and starts playing replay (its first shove lands now when a shove launched it).
    // False with the reason when this world cannot play it (checkReplay); nothing changes then.
    bool startReplay(PhysicsSystem& physics, const Replay& replay, uint32_t nowMs,
                     std::string& error, ThrowEvents& events);
    // One fixed step at state time nowMs: while Flying, a replay's shoves due at this step land,
    // the physics steps (a live throw when its clock is due, a replay always), the step is
    // observed (burns, the room's guard, checkpoints), and the throw ends after its steps (a
    // live throw also a second after its ten seconds of clock, when the physics stalled).
    void update(PhysicsSystem& physics, uint32_t nowMs, ThrowEvents& events);

    // Brings physics, freshly built from the same world, to where this throw stands: the flight
    // so far is replayed silently to the same step and the physics clock put back. False with
    // the reason (physics then reset) when it cannot be.
    bool restore(PhysicsSystem& physics, std::string& error) const;

    Stage stage() const { return stage_; }
    bool replaying() const { return replaying_; }
    uint32_t steps() const { return steps_; } // physics steps of the flight so far
    const Replay& recording() const { return recording_; }
    const Replay& playback() const { return playback_; }
    const ReplayDivergence& divergence() const { return divergence_; }
    // The score at the end of the flight (total damage x 1000), once Over.
    double finalScore() const { return finalScore_; }
    // Once a replay is over: empty when it came out as recorded (score and every checkpoint),
    // otherwise how it differs ("the path differs from the record from step 30; ...").
    std::string difference() const;
    // Once a replay stopped because the figure left the room.
    bool leftRoom() const { return leftRoom_; }
    const std::shared_ptr<const ThrowWorld>& world() const { return world_; }

private:
    void land(RagdollBody* part, const irr::core::vector3df& point, uint32_t nowMs,
              ThrowEvents& events);
    void begin(uint32_t nowMs, ThrowEvents& events);
    void stepTaken(PhysicsSystem& physics, ThrowEvents& events);
    void checkpoint(PhysicsSystem& physics, ThrowEvents& events);
    void finish(PhysicsSystem& physics, ThrowEvents& events);

    std::shared_ptr<const ThrowWorld> world_;
    Stage stage_ = Stage::Ready;
    bool replaying_ = false;
    Replay recording_; // a live throw's, as it flies (complete once Over)
    Replay playback_;  // the replay being played
    std::size_t nextShove_ = 0, nextCheck_ = 0;
    uint32_t steps_ = 0;
    uint32_t launchMs_ = 0;
    bool stalled_ = false;  // the physics would not step: a replay ends
    bool leftRoom_ = false; // a replay stopped with the figure outside the room
    ReplayDivergence divergence_;
    double finalScore_ = 0;
    double clockMs_ = 0; // the physics clock after the last reset or update (restore)
};

// Whether world can play replay: made on its data (checkReplayData) and playable.
bool checkReplay(const ThrowWorld& world, const Replay& replay, std::string& error);
// Whether world's figure and room can play a replay made on its data: every part known, every
// shove point inside the room, no score or damage beyond what a throw of its length can reach.
bool checkPlayable(const ThrowWorld& world, const Replay& replay, std::string& error);

// Plays replay in physics (built from world) from start to end, as fast as it steps; stops early
// when keepGoing (if given) says so before a step. False with the reason when it is refused.
bool playReplay(Throw& played, PhysicsSystem& physics, const Replay& replay, std::string& error,
                const std::function<bool()>& keepGoing = {});
