#pragma once
// The game's music: a calm looping sauna tune in A minor written as an XM module (the audio
// layer reads modules by content, so it is stored as "data/music.mo3"). Six four-bar patterns,
// about 69 s before the song repeats, played by instruments synthesised here: a plucked kantele
// string, a soft pad, a round bass and light percussion (shaker, wooden knock).
#include "tools/content/ContentAudioXm.h"

// Instruments (ContentAudioInstruments.cpp), in module order. Each is tuned so that XM note C-4
// sounds middle C; the samples are made at 33452 Hz (relative note +24).
enum MusicInstrument : uint8_t { kPluck = 1, kPad, kBass, kShaker, kKnock };
std::vector<XmInstrument> makeMusicInstruments();

XmModule composeMusic();
ByteBuffer makeMusicModule(); // writeXm(composeMusic())
