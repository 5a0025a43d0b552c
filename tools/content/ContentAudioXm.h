#pragma once
// A writer for FastTracker 2 extended modules (XM 1.04): patterns packed cell by cell, one
// 16-bit delta-encoded sample per instrument with an optional volume envelope, linear
// frequency table. Only what the game's music needs; the bytes follow the original layout.
#include "common/DataFile.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint8_t kXmKeyOff = 97;
// XM note number (1 = C-0) of a note name's semitone (0 = C) and octave.
constexpr uint8_t xmNote(int semitone, int octave)
{
    return static_cast<uint8_t>(1 + octave * 12 + semitone);
}
// Volume column value that sets the channel volume (0..64).
constexpr uint8_t xmVolume(int v)
{
    return static_cast<uint8_t>(0x10 + (v < 0 ? 0 : (v > 64 ? 64 : v)));
}

struct XmCell {
    uint8_t note = 0;       // 0 none, 1..96 notes, 97 key off
    uint8_t instrument = 0; // 0 none, else 1-based
    uint8_t volume = 0;     // volume column byte (0 none)
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct XmPattern {
    int rows = 64;
    int channels = 0;
    std::vector<XmCell> cells; // row-major: rows × channels

    XmPattern(int r, int ch) : rows(r), channels(ch), cells(static_cast<size_t>(r) * ch) {}
    XmCell& at(int row, int channel)
    {
        return cells[static_cast<size_t>(row) * channels + channel];
    }
    const XmCell& at(int row, int channel) const
    {
        return cells[static_cast<size_t>(row) * channels + channel];
    }
};

struct XmEnvelopePoint {
    uint16_t tick = 0;  // ticks from the note start
    uint16_t value = 0; // 0..64
};

struct XmInstrument {
    std::string name;
    std::vector<int16_t> sample;
    bool loop = false;
    uint32_t loopStart = 0;                      // in samples
    uint32_t loopLength = 0;                     // in samples
    uint8_t volume = 64;                         // default sample volume 0..64
    int8_t finetune = 0;                         // 1/128 semitone
    int8_t relativeNote = 0;                     // semitones; 0 plays C-4 at 8363 Hz
    std::vector<XmEnvelopePoint> volumeEnvelope; // empty: none (a key off then cuts the note)
    int sustainPoint = -1;                       // envelope point held until key off, -1 none
    uint16_t fadeout = 0;                        // volume fade per tick after key off (0..0xFFF)
};

struct XmModule {
    std::string name;
    int channels = 8;
    int speed = 6;   // ticks per row
    int tempo = 125; // BPM (a tick lasts 2.5 / tempo seconds)
    int restart = 0; // order index the song loops back to
    std::vector<uint8_t> orders;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

// The module file; empty when the module breaks a format limit (too many orders, patterns,
// channels or rows, a pattern of the wrong width, a loop outside its sample).
ByteBuffer writeXm(const XmModule& module);
