#pragma once
// Ogg Vorbis encoding of generated sounds with libvorbisenc. The stream serial number is fixed
// and nothing depends on the clock, so the same samples always give the same bytes.
#include "common/DataFile.h"

#include <vector>

// Mono samples (-1..1) at `rate` Hz, VBR at the given quality (-0.1 .. 1). Empty on failure.
ByteBuffer encodeOggVorbis(const std::vector<float>& mono, int rate, float quality = 0.5f);
