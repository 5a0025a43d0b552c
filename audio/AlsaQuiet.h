#pragma once
// ALSA's library prints its own diagnostics on stderr (eight lines on a machine without a sound
// card) before SDL reports that no device opens; the game explains that itself, once.
namespace audio {

// Routes libasound's messages away. Call before SDL starts its audio; a no-op where libasound is
// not there (Windows, a system whose SDL uses another sound server).
void quietAlsaMessages();

} // namespace audio
