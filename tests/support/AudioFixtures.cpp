/*
 * Builds audio test inputs in memory and moves them to and from disk. `encodeToneOgg` drives
 * libvorbisenc and libogg to turn a sine wave into Ogg pages. `buildTinyXm` writes an XM module
 * field by field through `ByteWriter`. The file helpers and `rmsLeft` read rendered float output
 * back for measurement. `ScratchDir` owns a temporary folder, and `writeGameData` fills it with
 * one shared encoded tone per game sample plus an optional music file.
 */
#include "support/AudioFixtures.h"

#include "audio/SoundSystem.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace audiotest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// An Ogg page is its header bytes followed directly by its body bytes, so a stream is the pages
// appended in order.
void appendPage(Bytes& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Writes little-endian integers by splitting each value into its low half first and then its high
// half.
struct ByteWriter {
    Bytes bytes;
    void u8(unsigned v) { bytes.push_back(static_cast<unsigned char>(v)); }
    void u16(unsigned v)
    {
        u8(v & 0xff);
        u8((v >> 8) & 0xff);
    }
    void u32(std::uint32_t v)
    {
        u16(v & 0xffff);
        u16(v >> 16);
    }
    // Writes exactly `width` bytes: a longer string is cut off, and a shorter one is padded with
    // zero bytes after its end.
    void text(const char* s, std::size_t width)
    {
        for (std::size_t i = 0; i < width; ++i)
            u8(*s ? static_cast<unsigned char>(*s++) : 0);
    }
    void zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
};

} // namespace

// Makes a sine tone as Ogg Vorbis at VBR quality 0.4, with every channel carrying the same sample.
Bytes encodeToneOgg(double frequencyHz, double seconds, int rate, int channels, float amplitude)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, channels, rate, 0.4f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);

    Bytes out;
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    // Flushing puts the three header packets on pages of their own, so the first audio packet
    // starts on a fresh page.
    while (ogg_stream_flush(&os, &page))
        appendPage(out, page);

    // The loop feeds at most 1024 frames per pass, so 0.4 s at 44100 Hz (17640 frames) goes in as
    // 17 full chunks and one of 240. After that it writes 0 frames on each pass to signal the end.
    // It stops only once a page with the end-of-stream flag has been emitted.
    const long total = static_cast<long>(seconds * rate);
    long done = 0;
    bool eos = false;
    while (!eos) {
        const long n = std::min(1024L, total - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i) {
                const float v = amplitude *
                    static_cast<float>(std::sin(2.0 * kPi * frequencyHz * (done + i) / rate));
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = v;
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    appendPage(out, page);
                    if (ogg_page_eos(&page))
                        eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

Bytes buildTinyXm(const std::vector<bool>& soundingPatterns, int rows, int speed, int bpm,
                  int voices)
{
    // The channel count is `voices` rounded up to an even number, and never less than 2. For
    // example, 1 voice gives 2 channels, 3 voices give 4, and 0 voices give 2.
    const unsigned channels = static_cast<unsigned>(std::max(2, (voices + 1) / 2 * 2));
    const unsigned patterns = static_cast<unsigned>(soundingPatterns.size());
    ByteWriter w;
    w.text("Extended Module: ", 17);
    w.text("test tone", 20);
    w.u8(0x1a);
    w.text("tumblor tests", 20);
    w.u16(0x0104);
    w.u32(276);      // header size from here: itself, 16 bytes of fields, 256-byte order table
    w.u16(patterns); // song length in orders
    w.u16(0);        // restart order
    w.u16(channels);
    w.u16(patterns);
    w.u16(1); // instruments
    w.u16(1); // linear frequency table
    w.u16(static_cast<unsigned>(speed));
    w.u16(static_cast<unsigned>(bpm));
    // Order i plays pattern i, and the unused slots of the 256-entry table stay zero.
    for (unsigned i = 0; i < 256; ++i)
        w.u8(i < patterns ? i : 0);

    for (bool sounding : soundingPatterns) {
        // Each pattern is packed cell by cell. A sounding cell takes 3 bytes and an empty cell
        // takes 1. With 8 rows, 2 channels and 1 voice, a sounding pattern is 3 + 15 = 18 bytes
        // and a silent one is 16.
        ByteWriter cells;
        for (int row = 0; row < rows; ++row)
            for (unsigned c = 0; c < channels; ++c) {
                if (sounding && row == 0 && static_cast<int>(c) < voices) {
                    cells.u8(0x80 | 0x01 | 0x02); // note and instrument follow
                    cells.u8(49 + 5 * (c % 4));   // C-4, F-4, A#-4, D#-5
                    cells.u8(1);
                } else {
                    cells.u8(0x80); // empty cell
                }
            }
        w.u32(9); // pattern header length, counting itself
        w.u8(0);  // packing type
        w.u16(static_cast<unsigned>(rows));
        w.u16(static_cast<unsigned>(cells.bytes.size()));
        w.bytes.insert(w.bytes.end(), cells.bytes.begin(), cells.bytes.end());
    }

    // Instrument: 243-byte header (counting itself) then one 40-byte sample header.
    w.u32(243);
    w.text("square", 22);
    w.u8(0);
    w.u16(1);                   // samples
    w.u32(40);                  // sample header size
    w.zeros(96);                // every key plays sample 0
    w.zeros(48 + 48);           // envelopes
    w.zeros(2 + 3 + 3 + 2 + 4); // envelope counts, sustain/loop points, types, vibrato
    w.u16(0);                   // fadeout
    w.u16(0);                   // reserved

    // 8-bit square wave, 32 bytes a period, looped whole: C-4 plays it at 8363 Hz.
    const unsigned length = 256;
    w.u32(length);
    w.u32(0);      // loop start
    w.u32(length); // loop length
    w.u8(64);      // volume
    w.u8(0);       // finetune
    w.u8(1);       // forward loop, 8-bit
    w.u8(128);     // panning
    w.u8(0);       // relative note
    w.u8(0);
    w.text("square", 22);
    // Each sample byte is the difference from the previous value, modulo 256. The first byte is
    // 96, the next 15 are 0, and the step down at i = 16 is (-96 - 96) & 0xff = 64.
    int previous = 0;
    for (unsigned i = 0; i < length; ++i) {
        const int value = (i % 32) < 16 ? 96 : -96;
        w.u8(static_cast<unsigned>((value - previous) & 0xff)); // delta-encoded
        previous = value;
    }
    return w.bytes;
}

// Returns the stream state after the write, so it is false if the file could not be opened or
// written.
bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

// If the file cannot be opened, the iterator pair is empty and so is the result.
Bytes readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<float> readFloatFile(const std::string& path)
{
    const Bytes bytes = readFile(path);
    // Trailing bytes that do not make up a whole float are dropped. `memcpy` copies the values in
    // native byte order without relying on the buffer's alignment.
    std::vector<float> values(bytes.size() / sizeof(float));
    if (!values.empty())
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

// Left samples sit at even indices of the interleaved data. The window is clipped to the frames
// available, so frames 90..110 of 100 frames averages only 10 squares.
double rmsLeft(const std::vector<float>& stereo, std::size_t firstFrame, std::size_t frames)
{
    const std::size_t available = stereo.size() / 2;
    if (firstFrame >= available)
        return 0.0;
    const std::size_t end = std::min(available, firstFrame + frames);
    double sum = 0.0;
    for (std::size_t i = firstFrame; i < end; ++i)
        sum += static_cast<double>(stereo[i * 2]) * stereo[i * 2];
    return std::sqrt(sum / static_cast<double>(end - firstFrame));
}

ScratchDir::ScratchDir()
{
    // `mkdtemp` replaces the XXXXXX in place. If it fails, `path_` stays empty, and the destructor
    // then removes nothing.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tumblor-audio-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data()))
        path_ = made;
}

ScratchDir::~ScratchDir()
{
    // The `error_code` overload keeps `remove_all` from throwing out of the destructor.
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

const Bytes& gameToneOgg()
{
    // The tone is encoded once, on the first call, and the same bytes are reused by every later
    // caller.
    static const Bytes tone = encodeToneOgg(kToneHz, kToneSeconds, 44100, 1, kTonePeak);
    return tone;
}

void writeGameData(const ScratchDir& dir, const Bytes& music)
{
    // Creates the "data" folder first so the sample and music files have a directory to land in.
    // Every sample slot gets an identical copy of the fixture tone.
    std::filesystem::create_directories(dir.file("data"));
    for (int i = 0; i < SoundSystem::kSampleCount; ++i)
        writeFile(dir.file(SoundSystem::sampleFile(i)), gameToneOgg());
    if (!music.empty())
        writeFile(dir.file(SoundSystem::musicFile(0)), music);
}

} // namespace audiotest
