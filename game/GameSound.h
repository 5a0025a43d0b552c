#pragma once
// The play state's sound effects go through here rather than straight to the sound system, so
// that a test or a headless tool can watch (or silence) them. Without a hook a call plays a
// random sample of the category through SoundSystem::playRandomSample.
namespace GameSound {

using Hook = void (*)(int category);

// Replaces where play() goes; null restores the sound system. Returns the previous hook.
Hook setHook(Hook hook);
// Plays a random sample of the category (SoundSystem::SampleCategory).
void play(int category);

} // namespace GameSound
