#pragma once
// The play state's sound effects go through here rather than straight to the sound system, so
// that a test or a headless tool can watch (or silence) them: the application object's `sounds`
// hook (GameApp::sounds) receives them when set; otherwise a call plays a random sample of the
// category through SoundSystem::playRandomSample.
namespace GameSound {

using Hook = void (*)(int category);

// Plays a random sample of the category (SoundSystem::SampleCategory).
void play(int category);

} // namespace GameSound
